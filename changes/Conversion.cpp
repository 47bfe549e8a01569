/*
 * Joins a Filled workbook and its CubicValues workbook into one list of rate lines, or refuses the
 * pair with NotComparable. readConversion tests the headings, the width and the row counts first,
 * then reads the two sheets side by side, and last asks the declared carriers which of them wrote
 * the first line. The sheets are offset by one row, because the headings stand in the Filled sheet
 * alone. The carrier found here is what later decides whether two conversions may be compared.
 */
#include "changes/Conversion.h"

#include <algorithm>

#include "template/RateTemplate.h"

namespace ratedesk::changes {

namespace {

using workbook::CellValue;
using workbook::Sheet;

// A cell beyond the sheet's last row or column reads as empty, as in a
// spreadsheet.
CellValue at(const Sheet& sheet, std::size_t row, std::size_t col) {
    // The empty text stands for an empty cell, so callers can read a full template row from a
    // narrower sheet without testing its size.
    if (row >= sheet.rows() || col >= sheet.cols()) return std::string();
    return sheet.cell(row, col);
}

// An exact match, case included. A number cell never matches, even if it would print as the same
// text.
bool isText(const CellValue& value, std::string_view text) {
    const auto* held = std::get_if<std::string>(&value);
    return held != nullptr && *held == text;
}

// The converter that wrote a line, by the declared carriers' checks.
std::optional<Carrier> writerOf(const ConversionLine& line, const Sheet& cubic) {
    // The first declaration that accepts the line wins, so their order counts. filledRow is
    // 1-based and one row ahead of CubicValues: Filled row 2 gives 2 - 2 = 0, the first
    // CubicValues row counted from 0.
    for (const CarrierDeclaration& declared : carrierDeclarations())
        if (declared.wroteLine(line.cells, cubic, line.filledRow - 2)) return declared.carrier;
    return std::nullopt;
}

std::string declaredTitles() {
    std::string titles;
    for (const CarrierDeclaration& declared : carrierDeclarations())
        titles += (titles.empty() ? "" : ", ") + std::string(declared.title);
    return titles;
}

// Looks at the 25 Filled cells; the rate has no say in whether a line exists.
bool emptyRow(const ConversionLine& line) {
    return std::ranges::all_of(line.cells, [](const CellValue& v) { return workbook::isEmpty(v); });
}

}  // namespace

std::string carrierText(const std::optional<Carrier>& carrier) {
    return carrier ? std::string(carrierTitle(*carrier)) : std::string("unknown");
}

Conversion readConversion(const workbook::Workbook& filledBook, const workbook::Workbook& cubicBook,
                          std::string_view name) {
    const std::string file(name);
    if (filledBook.sheetCount() == 0 || cubicBook.sheetCount() == 0)
        throw NotComparable(file + ": a workbook without sheets is no conversion of ours");
    const Sheet& filled = filledBook.sheet(0);
    const Sheet& cubic = cubicBook.sheet(0);
    for (std::size_t col = 0; col < kTemplateHeadings.size(); ++col)
        if (!isText(at(filled, 0, col), kTemplateHeadings[col]))
            throw NotComparable(file +
                                ": not a Filled workbook of ours: row 1 does not hold the rate "
                                "template's 25 headings (column " +
                                std::to_string(col + 1) + " should read \"" +
                                std::string(kTemplateHeadings[col]) + "\")");
    if (filled.cols() > kTemplateHeadings.size())
        throw NotComparable(file +
                            ": not a Filled workbook of ours: it holds cells beyond column Y");

    // Row 1 holds the headings, so 10 rows make 9 lines. The test keeps the unsigned 0 - 1 from
    // wrapping round.
    const std::size_t filledLines = filled.rows() > 0 ? filled.rows() - 1 : 0;
    if (cubic.rows() < filledLines)
        throw NotComparable(file + ": its CubicValues workbook holds " +
                            std::to_string(cubic.rows()) + " rows for " +
                            std::to_string(filledLines) +
                            " Filled lines: not the CubicValues of this conversion");

    Conversion conversion;
    conversion.dates = filledBook.dateSystem();
    for (std::size_t row = 1; row < filled.rows(); ++row) {
        ConversionLine line;
        // Numbered from the sheet and not from the list, so a line after a gap keeps its own row
        // number: row index 4 becomes filledRow 5 and takes its rate from CubicValues index 3.
        line.filledRow = row + 1;
        for (std::size_t col = 0; col < line.cells.size(); ++col)
            line.cells[col] = at(filled, row, col);
        line.rate = at(cubic, row - 1, 0);
        if (emptyRow(line)) continue;  // a gap left by a hand edit holds no line
        conversion.lines.push_back(std::move(line));
    }
    // CubicValues rows beyond the Filled lines hold no rate (HSUD's legend
    // stands in column K of the first five rows).
    for (std::size_t row = filledLines; row < cubic.rows(); ++row)
        if (!workbook::isEmpty(at(cubic, row, 0)))
            throw NotComparable(file + ": its CubicValues workbook holds a rate in row " +
                                std::to_string(row + 1) + ", below the " +
                                std::to_string(filledLines) +
                                " lines of the Filled workbook: not the CubicValues of this "
                                "conversion");
    // Without a line there is nothing to tell a carrier from. The carrier stays none, and
    // compareConversions accepts that beside any carrier.
    if (conversion.lines.empty()) return conversion;
    // The first line speaks for the whole conversion; later lines are not asked.
    conversion.carrier = writerOf(conversion.lines.front(), cubic);
    if (!conversion.carrier)
        throw NotComparable(file +
                            ": its lines are in no converter's layout (Filled row 2 and "
                            "CubicValues row 1 match none of " +
                            declaredTitles() + ")");
    return conversion;
}

}  // namespace ratedesk::changes
