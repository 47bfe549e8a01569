#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "workbook/CellRef.h"

namespace ratedesk {

// A source sheet that does not hold what a conversion expects. what() names
// the sheet, the cell (A1 style) where there is one, and what was expected:
//   sheet "Rates": cell K12: expected routing text with a last word, found the number 5.0
class ConversionError : public std::runtime_error {
  public:
    ConversionError(std::string_view sheet, workbook::CellPosition cell, std::string_view expected);
    // For what is missing from the whole sheet (no "POL" cell, no end marker).
    ConversionError(std::string_view sheet, std::string_view expected);

    const std::string& sheet() const { return sheet_; }
    const std::optional<workbook::CellPosition>& cell() const { return cell_; }

  private:
    std::string sheet_;
    std::optional<workbook::CellPosition> cell_;
};

// No output name can be formed from the chosen path.
class OutputNameError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Inside a catch block: the cause of the exception being handled, for a box
// or a failure record ("unknown failure" when it is no std::exception).
std::string currentCause();

}  // namespace ratedesk
