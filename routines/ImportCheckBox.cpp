/*
 * Rebuilds the two converted workbooks as sheets in memory, runs the import check on them and
 * turns its problems into one warning box. sheetOf copies the cells, checkFilled finds the
 * problems, and importCheckText decides whether there is anything to say and counts the rows. The
 * places already named to the user decide only whether the box appears; the count and the details
 * still include them.
 */
#include "routines/ImportCheckBox.h"

#include <memory>
#include <set>
#include <unordered_map>

#include "template/Whitespace.h"

namespace ratedesk {

namespace {

// The converters write columns A to Y of the Filled sheet and A to K of the
// CubicValues sheet; one more shows a cell beyond them. Only Origin and
// Dest. are looked at for fills.
constexpr std::size_t kFilledColumns = 26;
constexpr std::size_t kCubicValuesColumns = 12;
// Fills in columns 1 and 2 are kept; those further right are dropped.
constexpr std::size_t kFilledColumnsMarked = 2;

struct SheetInMemory {
    workbook::Sheet sheet;
    std::vector<workbook::CellFill> fills;
};

// Columns and rows are numbered from 1 in NewWorkbook and from 0 in the sheet built here, hence
// the - 1 on both throughout.
SheetInMemory sheetOf(const workbook::NewWorkbook& book, std::string name, std::size_t columns,
                      std::size_t markedColumns) {
    const auto pool = std::make_shared<workbook::StringPool>();
    workbook::SheetBuilder builder(std::move(name), pool);
    std::vector<workbook::CellFill> fills;
    // Rate rows repeat their texts: each distinct one is pooled once.
    std::unordered_map<const char*, std::uint32_t> pooled;
    for (std::size_t row = 1; row <= book.lastRow(); ++row)
        book.visitCells(row, [&](std::size_t col, const workbook::CellView& value,
                                 const workbook::SolidFill* fill) {
            if (col > columns) return;
            // Fills are collected before the value is looked at, so a marked cell with empty text
            // still keeps its mark.
            if (fill != nullptr && col <= markedColumns)
                fills.push_back({{row - 1, col - 1}, fill->foreground, fill->background});
            if (const auto* number = std::get_if<double>(&value)) {
                builder.setNumber(row - 1, col - 1, *number);
                return;
            }
            const std::string_view text = std::get<std::string_view>(value);
            // An empty text sets no cell in the built sheet.
            if (text.empty()) return;
            // The key is the text's address, which spares hashing its characters. It relies on the
            // book's texts staying in place during the walk; equal texts at two addresses are
            // merely added twice.
            auto [at, added] = pooled.try_emplace(text.data(), 0);
            if (added) at->second = pool->add(std::string(text));
            builder.setPooledText(row - 1, col - 1, at->second);
        });
    return {std::move(builder).build(), std::move(fills)};
}

}  // namespace

// Drops problems that are not errors, then those the user has been told of. Any named place drops
// all Marked errors, whatever their cell, whereas a Place error goes only when its own text was
// named. Both sides are trimmed, so " Hamburg" matches "Hamburg".
std::vector<check::Problem> errorsBeyondNamed(std::span<const check::Problem> problems,
                                              std::span<const UnresolvedText> named) {
    std::set<std::string_view> namedTexts;
    for (const UnresolvedText& t : named) namedTexts.insert(trimWhitespace(t.text));
    std::vector<check::Problem> errors;
    for (const check::Problem& p : problems) {
        if (p.severity != check::Severity::Error) continue;
        if (p.rule == check::Rule::Marked && !named.empty()) continue;
        if (p.rule == check::Rule::Place && namedTexts.contains(trimWhitespace(p.value))) continue;
        errors.push_back(p);
    }
    return errors;
}

std::optional<std::string> importCheckText(std::span<const check::Problem> errors,
                                           std::span<const UnresolvedText> named) {
    // The filtered list only decides whether to speak; the count below uses the full one. With a
    // named place in one row and another error in a second row the text says 2 rows, but with the
    // named place alone there is no text.
    if (errorsBeyondNamed(errors, named).empty()) return std::nullopt;
    // Rows whose only errors are places the warning named are refused too:
    // the count is that of `ratedesk check`.
    std::set<std::size_t> filledRows;
    // The set counts a row once however many errors it has, and also when both sheets report it.
    for (const check::Problem& p : errors) {
        if (!p.cell) continue;
        // A CubicValues rate row belongs to the Filled row below its number.
        const std::size_t filledRow =
            p.sheet == check::kFilledSheet ? p.cell->row : p.cell->row + 1;
        // Rows count from 0 here: CubicValues row 0 belongs to Filled row 1, and row 4 to row 5.
        // Filled row 0 is not counted as a refused row.
        if (filledRow > 0) filledRows.insert(filledRow);
    }
    // Reached when the errors have no cell or lie only in Filled row 0: the import still refuses,
    // but there is no row to count.
    if (filledRows.empty()) return "The import would refuse the Filled workbook";
    return std::to_string(filledRows.size()) + (filledRows.size() == 1
                                                    ? " row would be refused by the import"
                                                    : " rows would be refused by the import");
}

void showImportCheckBox(OwnerWindow& owner, const workbook::NewWorkbook& filled,
                        const workbook::NewWorkbook& cubicValues,
                        std::span<const UnresolvedText> named) {
    const SheetInMemory filledSheet =
        sheetOf(filled, std::string(check::kFilledSheet), kFilledColumns, kFilledColumnsMarked);
    // With 0 marked columns no fill is collected, which matches the empty fills given to
    // checkedCubic.
    const SheetInMemory cubicSheet =
        sheetOf(cubicValues, std::string(check::kCubicValuesSheet), kCubicValuesColumns, 0);
    const check::CheckedSheet checkedFilled{filledSheet.sheet, workbook::DateSystem::Excel1900,
                                            filledSheet.fills};
    const check::CheckedSheet checkedCubic{cubicSheet.sheet, workbook::DateSystem::Excel1900, {}};
    const std::vector<check::Problem> errors = check::checkFilled(
        checkedFilled, &checkedCubic, check::CheckOptions{check::localToday(), false, false});
    const auto text = importCheckText(errors, named);
    if (!text) return;
    std::string details;
    // One line for each problem, those the mismatch warning named included, so the details agree
    // with the count.
    for (const check::Problem& p : errors) details += check::problemLine(p) + "\n";
    owner.showDetailedBox(BoxKind::Warning, kImportCheckTitle, *text, details);
}

}  // namespace ratedesk
