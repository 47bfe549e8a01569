/*
 * Converts the rate lines of two sheets of one workbook into a shared pair of output workbooks.
 * For each sheet the block of lines is located, the default validity is read, and each line is
 * then expanded into one row per combination of port of loading, port of discharge and container
 * size. The running row count lives in the result, so the sixth sheet's rows follow straight after
 * the fourth's. Port names without a code are still written, but marked and collected as
 * unresolved.
 */
#include "carriers/MscConverter.h"

#include <string>
#include <variant>
#include <vector>

#include "carriers/MscLocations.h"
#include "template/ConversionError.h"
#include "template/LabelScan.h"
#include "template/PortCodes.h"
#include "template/RateTemplate.h"
#include "workbook/CellRef.h"
#include "workbook/NumberText.h"
#include "workbook/WorkbookError.h"

namespace ratedesk {

namespace {

using workbook::CellValue;
using workbook::Sheet;

constexpr std::string_view kHeadingLabel = "Port(s) of load";
constexpr std::string_view kValidityLabel = "Effective from:";
// In the rate cell this drops the whole line; in a date cell it only makes the line take the
// sheet's default date.
constexpr std::string_view kDeleted = "DELETE";

// The match is exact, so "delete" or a text with a trailing blank does not count.
bool isDeleted(const CellValue& value) {
    const auto* text = std::get_if<std::string>(&value);
    return text != nullptr && *text == kDeleted;
}

// The result may be a view of the argument itself, so the argument must outlive it.
std::string_view containerOf(std::string_view size) {
    if (size == "20DV") return "20GP";
    if (size == "40DV") return "40GP";
    return size;  // 20TK, 40TK and every other size unchanged
}

struct DefaultValidity {
    CellValue start;
    CellValue expiry;
};

// Works on one sheet and must be driven in order: findBlock, readDefaults, convert. Without
// findBlock both bounds are 0 and convert writes nothing; without readDefaults lines lacking a
// date get no default. It holds references, so sheet and layout must outlive it.
class MscSheet {
  public:
    MscSheet(const Sheet& sheet, const MscSheetLayout& layout) : sheet_(sheet), layout_(layout) {}

    // The rows between the heading row and the end row, exclusive.
    void findBlock() {
        heading_ = getStartingRow(sheet_, kHeadingLabel);
        // The ports of loading column decides the end: its first empty cell closes the block, even
        // if lines follow further down.
        end_ = getEndRow(sheet_, heading_, layout_.portsOfLoading);
    }

    void readDefaults() {
        auto [start, expiry] = getStartAndEndRows(sheet_, kValidityLabel);
        defaults_ = {std::move(start), std::move(expiry)};
    }

    void convert(const PortCodeTable& portCodes, MscConversion& out) const {
        for (std::size_t row = heading_ + 1; row < end_; ++row) convertLine(row, portCodes, out);
    }

  private:
    // Two ports of loading, three of discharge and two sizes give 12 rows, with the size changing
    // fastest. Rate, commodity and dates are read once and repeated on each.
    void convertLine(std::size_t row, const PortCodeTable& portCodes, MscConversion& out) const {
        const CellValue rate = sheet_.cell(row, layout_.rate);
        // Comes before the other cells are read, so a deleted line cannot fail on its ports or
        // sizes.
        if (isDeleted(rate)) return;
        const std::vector<std::string> loading = resolve(row, layout_.portsOfLoading, portCodes);
        const std::vector<std::string> discharge =
            resolve(row, layout_.portsOfDischarge, portCodes);
        const std::vector<std::string> sizes = values(row, layout_.sizes);
        const CellValue commodity = sheet_.cell(row, layout_.commodity);
        const CellValue start = dateOr(row, layout_.startDate, defaults_.start);
        const CellValue expiry = dateOr(row, layout_.expiryDate, defaults_.expiry);

        for (const std::string& pol : loading)
            for (const std::string& pod : discharge)
                for (const std::string& size : sizes) {
                    // Counts on across both sheets. The first combination has n = 1 and goes to
                    // cubicValues row 1 and, below the headings, filled row 2.
                    const std::size_t n = ++out.rowsEmitted;
                    const std::size_t f = n + 1;
                    writePort(out, f, n, filled::kOrigin, 2, pol);
                    writePort(out, f, n, filled::kDest, 3, pod);
                    writeConstantCells(out.filled, f);
                    out.filled.set(f, filled::kCommodityCode, commodity);
                    out.filled.setText(f, filled::kContainer, containerOf(size));
                    out.filled.set(f, filled::kStartDate, start);
                    out.filled.set(f, filled::kExpiryDate, expiry);
                    out.cubicValues.set(n, 1, rate);
                    out.cubicValues.set(n, 4, start);
                    out.cubicValues.set(n, 5, expiry);
                }
    }

    // Writes one port to both workbooks, so that a mark for a missing code lands on the two
    // matching cells together.
    static void writePort(MscConversion& out, std::size_t filledRow, std::size_t cubicRow,
                          std::size_t filledColumn, std::size_t cubicColumn,
                          const std::string& resolved) {
        const PortCell port = portCell(resolved);
        out.filled.setText(filledRow, filledColumn, port.text);
        out.cubicValues.setText(cubicRow, cubicColumn, port.text);
        if (port.marked) {
            // The name as looked up, without the blank that led the marker.
            const std::string_view text = resolved;
            // A text ending in the marker is reported without it; otherwise the cell's own text is
            // reported.
            markUnresolved(
                out.filled, out.cubicValues, {filledRow, filledColumn, cubicRow, cubicColumn},
                text.ends_with(kNoCodeMarker) ? text.substr(0, text.size() - kNoCodeMarker.size())
                                              : std::string_view(port.text),
                out.unresolved);
        }
    }

    // Splits a cell into its comma-separated parts. A number is refused first, because the read
    // below needs the cell to hold text.
    std::vector<std::string> values(std::size_t row, std::size_t column) const {
        const CellValue cell = sheet_.cell(row, column);
        if (const auto* number = std::get_if<double>(&cell))
            throw ConversionError(
                sheet_.name(), {row, column},
                "expected comma-separated text, found the number " + workbook::numberText(*number));
        return valueSeparator(std::get<std::string>(cell));
    }

    std::vector<std::string> resolve(std::size_t row, std::size_t column,
                                     const PortCodeTable& portCodes) const {
        const std::vector<std::string> names = values(row, column);
        try {
            // The lookup works on names alone, so its error is thrown again with the cell they
            // came from.
            return getPortCode(portCodes, names);
        } catch (const NumericPortCodeError& e) {
            throw ConversionError(sheet_.name(), {row, column}, e.what());
        }
    }

    // The line's own date unless it is empty or "DELETE".
    CellValue dateOr(std::size_t row, std::size_t column, const CellValue& fallback) const {
        CellValue own = sheet_.cell(row, column);
        if (workbook::isEmpty(own) || isDeleted(own)) return fallback;
        return own;
    }

    const Sheet& sheet_;
    const MscSheetLayout& layout_;
    std::size_t heading_ = 0;
    std::size_t end_ = 0;
    DefaultValidity defaults_;
};

}  // namespace

std::size_t getStartingRow(const Sheet& readedSheet, std::string_view startHeading) {
    return requireFirstOccurrence(readedSheet, startHeading, "the rate lines cannot be found").row;
}

// Returns the 0-based row of the first empty cell: with the heading at 9, rows 10 and 11 filled
// and row 12 empty, the result is 12 and the lines are 10 and 11. Running off the sheet is an
// error rather than an implied end.
std::size_t getEndRow(const Sheet& readedSheet, std::size_t startingRow,
                      std::size_t selected_colunm) {
    for (std::size_t row = startingRow + 1; row < readedSheet.rows(); ++row)
        if (workbook::isEmpty(readedSheet.cell(row, selected_colunm))) return row;
    throw ConversionError(readedSheet.name(), "column " + workbook::columnName(selected_colunm) +
                                                  " has no empty cell below the heading in row " +
                                                  std::to_string(startingRow + 1) +
                                                  " to end the rate lines");
}

// Uses the last occurrence of the label, unlike the heading search, which takes the first. A label
// in C5 gives the start from E5 and the expiry from E6.
std::pair<CellValue, CellValue> getStartAndEndRows(const Sheet& readSheet,
                                                   std::string_view columnName) {
    const auto label =
        requireLastOccurrence(readSheet, columnName, "the default validity is unknown");
    const std::size_t col = label.col + 2;
    if (col >= readSheet.cols() || label.row + 1 >= readSheet.rows())
        throw ConversionError(readSheet.name(), label,
                              "expected the default start two columns to the right and the "
                              "default expiry below it, but the sheet ends first");
    return {readSheet.cell(label.row, col), readSheet.cell(label.row + 1, col)};
}

namespace {

// Sheet indexes are 0-based, so a count equal to the index is already too small.
void checkSheetCount(const workbook::Workbook& book) {
    if (book.sheetCount() <= kMscSixthSheet.sheetIndex)
        throw workbook::NoSuchSheet(
            "6: the workbook has " + std::to_string(book.sheetCount()) +
            " sheets, and MSC rate lines stand on the fourth and the sixth");
}

}  // namespace

// Drops the positions it finds; a caller learns only whether the search throws.
void findMscFourthBlock(const workbook::Workbook& book) {
    checkSheetCount(book);
    MscSheet(book.sheet(kMscFourthSheet.sheetIndex), kMscFourthSheet).findBlock();
}

// Checks the sheet count before either sheet is opened. The fourth sheet is finished before the
// sixth is searched, which fixes the row order and means that an error in the fourth is the one
// reported.
MscConversion convertMsc(const workbook::Workbook& book, const PortCodeTable& portCodes) {
    MscConversion out;
    out.filled = makeFilledWorkbook();
    checkSheetCount(book);

    MscSheet fourth(book.sheet(kMscFourthSheet.sheetIndex), kMscFourthSheet);
    MscSheet sixth(book.sheet(kMscSixthSheet.sheetIndex), kMscSixthSheet);
    fourth.findBlock();
    fourth.readDefaults();
    fourth.convert(portCodes, out);

    sixth.findBlock();
    sixth.readDefaults();
    sixth.convert(portCodes, out);
    return out;
}

}  // namespace ratedesk
