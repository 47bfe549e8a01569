#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/CellValue.h"
#include "workbook/LargeBuffer.h"
#include "workbook/WorkbookError.h"

namespace ratedesk::workbook {

// Texts of one workbook. Index 0 is always the empty text.
class StringPool {
  public:
    StringPool() { texts_.emplace_back(); }
    std::uint32_t add(std::string text);
    std::string_view at(std::uint32_t index) const { return texts_.at(index); }
    std::size_t size() const { return texts_.size(); }

  private:
    std::vector<std::string> texts_;
};

// One stored cell: 16 bytes. The key packs row, column and kind, so sorting
// the keys sorts the cells by row, then column.
struct StoredCell {
    std::uint64_t key;
    union {
        double number;
        std::uint64_t text;  // index into the workbook's StringPool
    };
};
static_assert(sizeof(StoredCell) == 16);
using CellStore = std::vector<StoredCell, LargeAllocator<StoredCell>>;

// A read-only sheet. Only cells that hold a value are stored, sorted by
// position, with one offset per row; so the store never grows with a
// declared dimension, only with the data.
class Sheet {
  public:
    Sheet() = default;

    const std::string& name() const { return name_; }
    // Rows and columns up to the last ones that hold a value.
    std::size_t rows() const { return rows_; }
    std::size_t cols() const { return cols_; }

    // 0-based. Empty cells inside the range read as empty text; a read outside
    // it throws CellOutOfRange naming the sheet and the cell.
    CellValue cell(std::size_t row, std::size_t col) const;
    CellView view(std::size_t row, std::size_t col) const;

    // Visits the cells of `row` that hold a value, in column order, as
    // visit(column, value); every other cell of the row reads as empty text.
    // A scan for a label need not walk the whole width this way: one cell at
    // XFD1048576 makes a sheet 16,384 columns wide. Stops at the first visit
    // that returns true, and says whether one did.
    template <typename Visit>
    bool visitStoredCells(std::size_t row, Visit&& visit) const {
        if (row >= rows_) throw CellOutOfRange(name_, row, 0, rows_, cols_);
        for (std::uint32_t i = rowStart_[row]; i < rowStart_[row + 1]; ++i)
            if (visit(storedColumn(cells_[i]), storedValue(cells_[i]))) return true;
        return false;
    }

    // Bytes held by the cell store (not the texts).
    std::size_t storeBytes() const;

  private:
    friend class SheetBuilder;
    const StoredCell* find(std::size_t row, std::size_t col) const;
    static std::size_t storedColumn(const StoredCell& cell);
    CellView storedValue(const StoredCell& cell) const;

    std::string name_;
    std::size_t rows_ = 0;
    std::size_t cols_ = 0;
    CellStore cells_;
    std::vector<std::uint32_t> rowStart_;  // rows_ + 1 offsets into cells_
    std::shared_ptr<const StringPool> pool_;
};

// Collects cells in any order; a later write to the same cell replaces the
// earlier one. Readers call setNumber / setText / setPooledText, then build().
class SheetBuilder {
  public:
    static constexpr std::size_t kMaxRows = 1048576;
    static constexpr std::size_t kMaxCols = 16384;

    SheetBuilder(std::string name, std::shared_ptr<StringPool> pool);

    // Positions beyond the format's limits throw DamagedWorkbook.
    void setNumber(std::size_t row, std::size_t col, double value);
    void setText(std::size_t row, std::size_t col, std::string text);
    void setPooledText(std::size_t row, std::size_t col, std::uint32_t poolIndex);
    void reserve(std::size_t cells) { cells_.reserve(cells); }

    Sheet build() &&;

  private:
    void push(std::size_t row, std::size_t col, std::uint64_t kind, std::uint64_t payload);

    std::string name_;
    std::shared_ptr<StringPool> pool_;
    CellStore cells_;
    bool ordered_ = true;
};

}  // namespace ratedesk::workbook
