/*
 * Turns the rate lines of a HAPAG sheet into rows of a Filled and a CubicValues workbook. Each row
 * below the heading is one line: convertLine settles its ports of loading, reads its rate columns
 * once, and calls emit for every port and every container with a rate. emit writes one row to each
 * workbook, and the shared counter rowsEmitted keeps the two in step. A port that could not be
 * resolved is marked in both workbooks as its row is written.
 */
#include "carriers/HapagConverter.h"

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "carriers/HapagLocations.h"
#include "template/ConversionError.h"
#include "template/LabelScan.h"
#include "template/RateTemplate.h"
#include "workbook/NumberText.h"

namespace ratedesk {

namespace {

using workbook::CellValue;
using workbook::Sheet;

namespace col {
constexpr std::size_t I = 8, J = 9, M = 12, T = 19, X = 23, Y = 24, Z = 25, AA = 26, AB = 27,
                      AI = 34, AR = 43, AS = 44;
}  // namespace col

// The container rows of one port of loading, in emission order: a type and
// the column that must be present and gives its rate.
struct ContainerRow {
    std::string_view type;
    std::size_t rateColumn;
};
// Column AI feeds two entries, so one rate there gives a 40GP and a 40HC row. A line with rates in
// X and AI alone emits three rows per port: 20GP, 40GP and 40HC.
constexpr std::array<ContainerRow, 7> kContainerRows{{
    {"20GP", col::X},
    {"40GP", col::Y},
    {"40HC", col::Z},
    {"20RE", col::AA},
    {"40RE", col::AB},
    {"40GP", col::AI},
    {"40HC", col::AI},
}};

// Columns X to AB and AI: each read once per line.
constexpr std::array<std::size_t, 6> kRateColumns{col::X,  col::Y,  col::Z,
                                                  col::AA, col::AB, col::AI};

class HapagSheet {
  public:
    HapagSheet(const Sheet& sheet, const PortCodeTable& portCodes, WorkProgress& progress)
        : sheet_(sheet), portCodes_(portCodes), progress_(progress) {}

    HapagConversion convert() {
        HapagConversion out;
        out.filled = makeFilledWorkbook();
        out.headingRow = findHapagHeadingRow(sheet_);
        // Lines run to the sheet's last row, with no end marker looked for. lineCount therefore
        // also counts lines that emit nothing.
        for (std::size_t row = out.headingRow + 1; row < sheet_.rows(); ++row) {
            tellRow(progress_, row, out.headingRow + 1, sheet_.rows(), "rows converted");
            convertLine(row, out);
            ++out.lineCount;
        }
        return out;
    }

  private:
    void convertLine(std::size_t row, HapagConversion& out) const {
        const CellValue code = sheet_.cell(row, col::J);
        const CellValue discharge = sheet_.cell(row, col::M);
        const PortsOfLoading ports = portsOfLoading(row, code);
        if (ports.out.empty()) return;

        // Sized so that a column index serves directly as the array index; just the six columns of
        // kRateColumns are filled, so a new column in kContainerRows must be added there too.
        std::array<CellValue, col::AI + 1> rates;
        for (const std::size_t c : kRateColumns) rates[c] = sheet_.cell(row, c);
        for (std::size_t p = 0; p < ports.out.size(); ++p)
            for (const ContainerRow& container : kContainerRows) {
                const CellValue& rate = rates[container.rateColumn];
                if (workbook::isEmpty(rate)) continue;
                emit(row, ports.out[p], ports.errors[p], discharge, container.type, rate, out);
            }
    }

    // Any code other than the exact text "N/A" is itself the single port, passed on unchanged and
    // not flagged. For "N/A" the ports come from the text in column I. The lists out and errors
    // run in parallel: errors[p] belongs to out[p].
    PortsOfLoading portsOfLoading(std::size_t row, const CellValue& code) const {
        const auto* text = std::get_if<std::string>(&code);
        if (text == nullptr || *text != "N/A") return {{code}, {false}};
        const CellValue locations = sheet_.cell(row, col::I);
        const auto* locationText = std::get_if<std::string>(&locations);
        if (locationText == nullptr)
            throw ConversionError(sheet_.name(), {row, col::I},
                                  "column J reads \"N/A\", so expected the ports of loading as "
                                  "text, found the number " +
                                      workbook::numberText(std::get<double>(locations)));
        return locationOut(portCodes_, *locationText);
    }

    void emit(std::size_t row, const CellValue& port, bool unresolved, const CellValue& discharge,
              std::string_view container, const CellValue& rate, HapagConversion& out) const {
        const CellValue commodity = sheet_.cell(row, col::T);
        const CellValue start = sheet_.cell(row, col::AR);
        const CellValue expiry = sheet_.cell(row, col::AS);
        // Rows count from 1 here, and the Filled sheet has a heading row where CubicValues has
        // none. The first emitted row is thus n = 1 in CubicValues and f = 2 in Filled.
        const std::size_t n = ++out.rowsEmitted;
        const std::size_t f = n + 1;

        out.filled.set(f, filled::kOrigin, port);
        out.filled.set(f, filled::kDest, discharge);
        writeConstantCells(out.filled, f);
        out.filled.setText(f, filled::kContainer, container);
        out.filled.set(f, filled::kCommodityCode, commodity);
        out.filled.set(f, filled::kStartDate, start);
        out.filled.set(f, filled::kExpiryDate, expiry);

        out.cubicValues.set(n, 1, rate);
        out.cubicValues.set(n, 2, port);
        out.cubicValues.set(n, 3, discharge);
        out.cubicValues.setText(n, 4, container);
        out.cubicValues.set(n, 5, start);
        out.cubicValues.set(n, 6, expiry);

        // std::get needs the port to be text. A numeric code from column J does not get here,
        // because portsOfLoading returns it with its flag false.
        if (unresolved)
            markUnresolved(out.filled, out.cubicValues, {f, filled::kOrigin, n, 2},
                           std::get<std::string>(port), out.unresolved, out.polMismatches);
    }

    const Sheet& sheet_;
    const PortCodeTable& portCodes_;
    WorkProgress& progress_;
};

}  // namespace

// hapagLayout calls this same finder, so a change here alters both which workbooks are recognised
// as HAPAG's and where their conversion starts.
std::size_t findHapagHeadingRow(const Sheet& sheet) {
    return requireLastOccurrence(sheet, "Area From", "the rate lines cannot be found").row;
}

HapagConversion convertHapag(const Sheet& sheet, const PortCodeTable& portCodes,
                             WorkProgress& progress) {
    return HapagSheet(sheet, portCodes, progress).convert();
}

}  // namespace ratedesk
