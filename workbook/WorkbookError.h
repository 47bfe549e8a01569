#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace ratedesk::workbook {

// Base of every failure to read a workbook; what() is a sentence a user can read.
class WorkbookError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The file is neither a compound file nor a zip package, or neither holds a workbook.
class NotAWorkbook : public WorkbookError {
  public:
    explicit NotAWorkbook(const std::string& detail = {})
        : WorkbookError(detail.empty() ? "not a workbook" : "not a workbook: " + detail) {}
};

// The container or a stream inside it breaks its own rules.
class DamagedWorkbook : public WorkbookError {
  public:
    explicit DamagedWorkbook(const std::string& detail)
        : WorkbookError("damaged workbook: " + detail) {}
};

class EncryptedWorkbook : public WorkbookError {
  public:
    EncryptedWorkbook() : WorkbookError("encrypted workbook") {}
};

class NoSuchSheet : public WorkbookError {
  public:
    explicit NoSuchSheet(const std::string& which) : WorkbookError("no sheet " + which) {}
};

// A read outside the sheet's row and column range. Row and column are 0-based.
class CellOutOfRange : public WorkbookError {
  public:
    CellOutOfRange(const std::string& sheet, std::size_t row, std::size_t col, std::size_t rows,
                   std::size_t cols);
    std::size_t row() const { return row_; }
    std::size_t col() const { return col_; }

  private:
    std::size_t row_;
    std::size_t col_;
};

}  // namespace ratedesk::workbook
