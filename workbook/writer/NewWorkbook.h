#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "workbook/CellValue.h"
#include "workbook/writer/ByteSink.h"

namespace ratedesk::workbook {

// A solid pattern fill; colours are ARGB (0xFFFF0000 is opaque red).
struct SolidFill {
    std::uint32_t foreground = 0;
    std::uint32_t background = 0;
    bool operator==(const SolidFill&) const = default;
};

class NewWorkbook;

// A workbook, or the bytes of another file saved with workbooks (a page
// that goes with them), and the path it is saved to.
struct SaveTarget {
    SaveTarget(const NewWorkbook& book, std::filesystem::path to)
        : workbook(&book), path(std::move(to)) {}
    SaveTarget(std::string_view content, std::filesystem::path to)
        : bytes(content), path(std::move(to)) {}

    const NewWorkbook* workbook = nullptr;  // none: bytes
    std::string_view bytes;
    std::filesystem::path path;
};

// What each package is written through on its way to its file (target is
// its index); tests put in one that fails part way, as a full disk does.
using SinkFilter = std::function<std::unique_ptr<ByteSink>(ByteSink& file, std::size_t target)>;

// Saves the workbooks at the same time, each as NewWorkbook::save does:
// all are written beside their targets and synced to the disk, and every
// target is checked to be replaceable, before the first is renamed over its
// target; then they are renamed in the order given. A failure up to there
// leaves every old file as it was. Throws WorkbookError naming the path.
// Before the first rename of several a marker of the commit is left in the
// first target's folder and removed after the last; a save or a start that
// finds one finishes the commit (finishInterruptedCommits). afterRename is
// called after each rename with the target's index (tests end the process
// there, as a kill would).
void saveInOrder(std::span<const SaveTarget> targets, const SinkFilter& filter = {},
                 const std::function<void(std::size_t)>& afterRename = {});

// Distinct texts, each held once; index i is the i-th text added.
class TextPool {
  public:
    TextPool() = default;
    TextPool(const TextPool& other);
    TextPool& operator=(const TextPool& other);
    TextPool(TextPool&&) noexcept = default;
    TextPool& operator=(TextPool&&) noexcept = default;

    std::uint32_t add(std::string_view text);
    std::string_view at(std::uint32_t index) const { return *texts_[index]; }
    std::size_t size() const { return texts_.size(); }

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    void index();

    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> ids_;
    std::vector<const std::string*> texts_;  // the keys of ids_, which stay put
};

// A new workbook with one sheet, built in memory and written as OOXML.
// Rows and columns are 1-based (1 to 1048576 and 1 to 16384; others throw
// WorkbookError).
class NewWorkbook {
  public:
    // Empty text leaves (or makes) the cell empty; its fill stays.
    void set(std::size_t row, std::size_t col, const CellValue& value);
    void setText(std::size_t row, std::size_t col, std::string_view text);
    void setNumber(std::size_t row, std::size_t col, double value);
    void setFill(std::size_t row, std::size_t col, SolidFill fill);

    // What was written; nothing for an empty cell.
    std::optional<CellValue> value(std::size_t row, std::size_t col) const;
    std::optional<SolidFill> fill(std::size_t row, std::size_t col) const;
    // Last row that holds a value or a fill; 0 for an empty sheet.
    std::size_t lastRow() const;

    // Visits the cells of a row that hold a value or a fill, in column order,
    // as visit(col, value, fill): col 1-based, value empty text for a cell
    // with only a fill (a text's view stays valid while the workbook lives
    // unchanged), fill nullptr for none.
    template <typename Visit>
    void visitCells(std::size_t row, Visit&& visit) const {
        if (row < 1 || row > rows_.size()) return;
        for (const Cell& cell : rows_[row - 1]) {
            const SolidFill* fill = cell.fill == 0 ? nullptr : &fills_[cell.fill - 1];
            if (cell.kind == Kind::Number)
                visit(std::size_t{cell.col}, CellView(cell.number), fill);
            else if (cell.kind == Kind::Text)
                visit(std::size_t{cell.col}, CellView(texts_.at(cell.text)), fill);
            else
                visit(std::size_t{cell.col}, CellView(std::string_view()), fill);
        }
    }

    // Writes an OOXML package to path, whatever its extension, replacing an
    // existing file. The package is written beside the target and renamed
    // over it, so a failed save leaves no half-written file. Throws
    // WorkbookError naming the path. Numbers must be finite and texts UTF-8
    // of at most 32767 characters.
    void save(const std::filesystem::path& path) const;

  private:
    friend void saveInOrder(std::span<const SaveTarget> targets, const SinkFilter& filter,
                            const std::function<void(std::size_t)>& afterRename);
    friend class PackageWriter;

    enum class Kind : std::uint8_t { Blank, Text, Number };
    // 16 bytes; a row's cells are kept sorted by column.
    struct Cell {
        std::uint16_t col = 0;   // 1-based
        std::uint16_t fill = 0;  // 1-based index into fills_; 0 for none
        Kind kind = Kind::Blank;
        union {
            double number = 0;
            std::uint32_t text;  // index into texts_
        };
    };
    using Row = std::vector<Cell>;

    Cell& cellAt(std::size_t row, std::size_t col);
    const Cell* find(std::size_t row, std::size_t col) const;
    void clearValue(std::size_t row, std::size_t col);
    std::uint32_t textId(std::size_t col, std::string_view text);
    void checkCells() const;
    void writePackage(ByteSink& sink) const;

    std::vector<Row> rows_;  // row r at index r - 1
    TextPool texts_;
    std::vector<SolidFill> fills_;
    // The last text written in a column (by column modulo the size), plus 1:
    // rate rows repeat their texts down a column, so most writes skip the hash.
    std::array<std::uint32_t, 32> recentText_{};
};

}  // namespace ratedesk::workbook
