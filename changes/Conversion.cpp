#include "changes/Conversion.h"

#include <algorithm>

#include "carriers/HsudConverter.h"
#include "template/RateTemplate.h"

namespace ratedesk::changes {

namespace {

using workbook::CellValue;
using workbook::Sheet;

// A cell beyond the sheet's last row or column reads as empty, as in a
// spreadsheet.
CellValue at(const Sheet& sheet, std::size_t row, std::size_t col) {
    if (row >= sheet.rows() || col >= sheet.cols()) return std::string();
    return sheet.cell(row, col);
}

bool isText(const CellValue& value, std::string_view text) {
    const auto* held = std::get_if<std::string>(&value);
    return held != nullptr && *held == text;
}

bool oneOf(const CellValue& value, std::initializer_list<std::string_view> texts) {
    return std::ranges::any_of(texts, [&](std::string_view t) { return isText(value, t); });
}

// The converter that wrote a line, from the cells that only it writes so:
// OOCL's carrier organisation, HSUD's legend, the container columns of the
// others' CubicValues.
std::optional<Carrier> writerOf(const ConversionLine& line, const Sheet& cubic) {
    constexpr std::size_t A = 0, B = 1, C = 2, D = 3, E = 4, G = 6, K = 10;
    if (isText(line.cell(filled::kCarrierOrganisation - 1), "OOCL_WW")) return Carrier::OOCL;
    if (isText(at(cubic, 0, K), kHsudLegend[0])) return Carrier::HSUD;
    const std::size_t row = line.filledRow - 2;  // its CubicValues row, 0-based
    const CellValue container = line.cell(G);
    if (oneOf(container, {"20Gp", "40Gp", "40Hc"}) &&
        oneOf(at(cubic, row, C), {"20Gp", "40Gp", "40HC"}))
        return Carrier::Hyundai;
    if (!workbook::isEmpty(container) && at(cubic, row, D) == container) return Carrier::HAPAG;
    if (cubic.cols() <= 5 && at(cubic, row, B) == line.cell(A) &&
        at(cubic, row, D) == line.cell(kStartColumn) &&
        at(cubic, row, E) == line.cell(kExpiryColumn))
        return Carrier::MSC;
    return std::nullopt;
}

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
    if (conversion.lines.empty()) return conversion;
    conversion.carrier = writerOf(conversion.lines.front(), cubic);
    if (!conversion.carrier)
        throw NotComparable(file +
                            ": its lines are in no converter's layout (Filled row 2 and "
                            "CubicValues row 1 match none of Hyundai, OOCL, HSUD, HAPAG, MSC)");
    return conversion;
}

}  // namespace ratedesk::changes
