/*
 * Stores a sheet's cells as one sorted array of packed keys with payloads, and finds them by
 * binary search within a row. SheetBuilder collects cells in any order, and build sorts them if
 * needed and indexes the rows. Texts lie in a pool shared by pointer, and a cell holds only the
 * index of its text. Lookups rely on the sorted, duplicate-free order that build establishes.
 */
#include "workbook/Sheet.h"

#include <algorithm>
#include <bit>

#include "workbook/CellRef.h"
#include "workbook/WorkbookError.h"

namespace ratedesk::workbook {

namespace {
constexpr std::uint64_t kKindNumber = 0;
constexpr std::uint64_t kKindText = 1;

// Kind in the low 4 bits, column in the next 20, row above: text at row 2, column 3 is 0x2000031.
// With the row on top, comparing positions gives row-major order.
constexpr std::uint64_t makeKey(std::size_t row, std::size_t col, std::uint64_t kind) {
    return (static_cast<std::uint64_t>(row) << 24) | (static_cast<std::uint64_t>(col) << 4) | kind;
}
constexpr std::size_t keyRow(std::uint64_t key) { return static_cast<std::size_t>(key >> 24); }
constexpr std::size_t keyCol(std::uint64_t key) {
    return static_cast<std::size_t>((key >> 4) & 0xFFFFF);
}
constexpr std::uint64_t keyKind(std::uint64_t key) { return key & 0xF; }
constexpr std::uint64_t keyPosition(std::uint64_t key) { return key >> 4; }
}  // namespace

// Empty texts all share index 0 and add nothing. Other texts are appended without a search for
// duplicates, so equal texts may have several indexes.
std::uint32_t StringPool::add(std::string text) {
    if (text.empty()) return 0;
    texts_.push_back(std::move(text));
    return static_cast<std::uint32_t>(texts_.size() - 1);
}

const StoredCell* Sheet::find(std::size_t row, std::size_t col) const {
    if (row >= rows_ || col >= cols_) throw CellOutOfRange(name_, row, col, rows_, cols_);
    // rowStart_ has one entry more than there are rows, so row + 1 is valid for the last row too.
    const auto begin = cells_.begin() + rowStart_[row];
    const auto end = cells_.begin() + rowStart_[row + 1];
    const auto it = std::lower_bound(begin, end, col, [](const StoredCell& cell, std::size_t c) {
        return keyCol(cell.key) < c;
    });
    // Inside the sheet a missing cell is no error: the null result makes view return empty text.
    if (it == end || keyCol(it->key) != col) return nullptr;
    return &*it;
}

std::size_t Sheet::storedColumn(const StoredCell& cell) { return keyCol(cell.key); }

CellView Sheet::storedValue(const StoredCell& cell) const {
    // The kind in the key tells whether the payload bits are a double or a pool index.
    if (keyKind(cell.key) == kKindNumber) return cell.number;
    return pool_->at(static_cast<std::uint32_t>(cell.text));
}

CellView Sheet::view(std::size_t row, std::size_t col) const {
    const StoredCell* cell = find(row, col);
    if (cell == nullptr) return std::string_view{};
    return storedValue(*cell);
}

CellValue Sheet::cell(std::size_t row, std::size_t col) const { return toValue(view(row, col)); }

// Counts reserved capacity, not cells in use, and leaves out the shared text pool.
std::size_t Sheet::storeBytes() const {
    return cells_.capacity() * sizeof(StoredCell) + rowStart_.capacity() * sizeof(std::uint32_t);
}

SheetBuilder::SheetBuilder(std::string name, std::shared_ptr<StringPool> pool)
    : name_(std::move(name)), pool_(std::move(pool)) {}

void SheetBuilder::push(std::size_t row, std::size_t col, std::uint64_t kind,
                        std::uint64_t payload) {
    // Checked before packing, since a column wider than 20 bits would run into the row's bits.
    if (row >= kMaxRows || col >= kMaxCols)
        throw DamagedWorkbook(
            "sheet \"" + name_ + "\": cell reference beyond the sheet limits (row " +
            std::to_string(row + 1) + ", column " + std::to_string(col + 1) + ")");
    StoredCell cell;
    cell.key = makeKey(row, col, kind);
    cell.text = payload;
    // An equal position clears the flag too, because duplicates also need the pass in build.
    if (!cells_.empty() && keyPosition(cells_.back().key) >= keyPosition(cell.key))
        ordered_ = false;
    cells_.push_back(cell);
}

void SheetBuilder::setNumber(std::size_t row, std::size_t col, double value) {
    push(row, col, kKindNumber, std::bit_cast<std::uint64_t>(value));
}

// An empty text is still stored as a cell, so it can extend the sheet's rows and columns.
void SheetBuilder::setText(std::size_t row, std::size_t col, std::string text) {
    setPooledText(row, col, pool_->add(std::move(text)));
}

void SheetBuilder::setPooledText(std::size_t row, std::size_t col, std::uint32_t poolIndex) {
    // Refusing a bad index here keeps it out of the cells, where storedValue would look it up.
    if (poolIndex >= pool_->size())
        throw DamagedWorkbook("sheet \"" + name_ + "\": cell " + cellName(row, col) +
                              " names string " + std::to_string(poolIndex) + " of " +
                              std::to_string(pool_->size() - 1));
    push(row, col, kKindText, poolIndex);
}

// Moves the name, pool and cells out of the builder, so it is good for one call.
Sheet SheetBuilder::build() && {
    if (!ordered_) {
        // Later writes win: stable sort keeps arrival order among equal positions,
        // then keep the last of each run.
        std::stable_sort(cells_.begin(), cells_.end(),
                         [](const StoredCell& a, const StoredCell& b) {
                             return keyPosition(a.key) < keyPosition(b.key);
                         });
        CellStore unique;
        unique.reserve(cells_.size());
        for (std::size_t i = 0; i < cells_.size(); ++i) {
            if (i + 1 < cells_.size() &&
                keyPosition(cells_[i].key) == keyPosition(cells_[i + 1].key))
                continue;
            unique.push_back(cells_[i]);
        }
        cells_ = std::move(unique);
    }
    cells_.shrink_to_fit();

    Sheet sheet;
    sheet.name_ = std::move(name_);
    sheet.pool_ = std::move(pool_);
    std::size_t cols = 0;
    // Each cell has to be looked at for the width, while the sorted order puts the highest row
    // last.
    for (const StoredCell& cell : cells_) cols = std::max(cols, keyCol(cell.key) + 1);
    sheet.rows_ = cells_.empty() ? 0 : keyRow(cells_.back().key) + 1;
    sheet.cols_ = cols;
    sheet.rowStart_.assign(sheet.rows_ + 1, 0);
    std::size_t index = 0;
    for (std::size_t row = 0; row < sheet.rows_; ++row) {
        // Each entry is the index of the row's first cell. With two cells in row 0, none in row 1
        // and one in row 2 the table is 0, 2, 2, 3, and row 1 is an empty range.
        sheet.rowStart_[row] = static_cast<std::uint32_t>(index);
        while (index < cells_.size() && keyRow(cells_[index].key) == row) ++index;
    }
    sheet.rowStart_[sheet.rows_] = static_cast<std::uint32_t>(index);
    sheet.cells_ = std::move(cells_);
    return sheet;
}

}  // namespace ratedesk::workbook
