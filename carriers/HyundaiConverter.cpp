/*
 * Turns a Hyundai rate sheet into two workbooks, with three output rows for each source row that
 * has both column C and column D filled. The anchors give the start row and the contract number,
 * the end marker gives the bound, and the rows between are converted from top to bottom. A count
 * of the rows converted so far places the output, so skipped rows leave no gaps. A value that
 * cannot be used ends the whole conversion with an exception, and no partial result is returned.
 */
#include "carriers/HyundaiConverter.h"

#include <array>
#include <optional>
#include <string>
#include <variant>

#include "carriers/EndMarkerRow.h"
#include "carriers/HyundaiLocations.h"
#include "template/CellDescription.h"
#include "template/ConversionError.h"
#include "template/LabelScan.h"
#include "template/RateTemplate.h"
#include "workbook/NumberText.h"
#include "workbook/WorkbookError.h"

namespace ratedesk {

namespace {

using workbook::CellPosition;
using workbook::CellValue;
using workbook::CellView;
using workbook::Sheet;

namespace col {
// 0-based column indexes for reading the sheet; the CubicValues columns written below count from
// 1.
constexpr std::size_t B = 1, C = 2, D = 3, E = 4, F = 5, K = 10, L = 11, M = 12, N = 13, P = 15,
                      Q = 16;
}  // namespace col

// One of the three output rows made from a source row. The two container texts are kept apart
// because the third type is spelled "40Hc" in Filled and "40HC" in CubicValues.
struct ContainerLine {
    std::string_view filledType;
    std::string_view cubicType;
    std::size_t rateColumn;
};
constexpr std::array<ContainerLine, 3> kContainerLines{{
    {"20Gp", "20Gp", col::D},
    {"40Gp", "40Gp", col::E},
    {"40Hc", "40HC", col::F},
}};

// Runs one conversion. The sheet and the progress object are held by reference and must outlive
// it, and convert() has to set contractNumber_ before the first convertRow.
class HyundaiSheet {
  public:
    HyundaiSheet(const Sheet& sheet, workbook::DateSystem dates, HyundaiVariant variant,
                 WorkProgress& progress)
        : sheet_(sheet), dates_(dates), variant_(variant), progress_(progress) {}

    HyundaiConversion convert() {
        HyundaiConversion out;
        out.filled = makeFilledWorkbook();
        HyundaiAnchors anchors = findHyundaiAnchors(sheet_);
        // Only a missing start row stops here. A missing contract number is reported by
        // convertRow, so a sheet in which no row passes the filter gets by without one.
        if (!anchors.startRow) throw missingLabel(sheet_, "POL", "the rate rows cannot be found");
        contractNumber_ = std::move(anchors.contractNumber);
        out.startRow = *anchors.startRow;
        out.endBound = findHyundaiEndBound(sheet_);
        // Ignores the row filter: start 10 and end 20 give 3 × 9 = 27, however many rows are
        // skipped. The casts keep the subtraction signed.
        out.lineCount =
            3 * (static_cast<long long>(out.endBound) - static_cast<long long>(out.startRow) - 1);
        const auto rows = static_cast<long long>(out.endBound - out.startRow);
        for (std::size_t row = out.startRow; row < out.endBound; ++row) {
            // Skipped rows count as done too, because progress is measured by the distance from
            // the start row.
            if (const auto done = static_cast<long long>(row - out.startRow);
                done % kProgressEvery == 0)
                progress_.advance(done, rows, "rows converted");
            // The rates in E and F are not tested: a row with only D filled still gives three
            // output rows, two of them with an empty rate.
            if (workbook::isEmpty(sheet_.view(row, col::C)) ||
                workbook::isEmpty(sheet_.view(row, col::D)))
                continue;
            // Passes the count before it is raised, so the first converted row gets k = 0 and
            // lands right below the headings.
            convertRow(row, out.convertedRows, out);
            ++out.convertedRows;
        }
        // Reports the full total, which the reports inside the loop do not reach.
        progress_.advance(rows, rows, "rows converted");
        return out;
    }

  private:
    // Writes one source row as three rows in each workbook. The values the three rows share are
    // read and checked first, so a bad date or routing text throws before any cell of this row is
    // written.
    void convertRow(std::size_t row, std::size_t k, HyundaiConversion& out) const {
        if (!contractNumber_)
            throw ConversionError(sheet_.name(), {row, col::C},
                                  "a rate row, but no cell holds \"S/C NO.\" for its contract "
                                  "number");
        const std::string via = viaOf(row);
        const std::string start = dateOf(row, col::P, "start");
        const std::string expiry = dateOf(row, col::Q, "expiry");
        const CellValue port = sheet_.cell(row, col::C);
        const bool converter = variant_ == HyundaiVariant::Converter;
        const CellValue origin = converter ? hyundai::originOf(port) : port;
        // The Comparison variant gets empty text, so transit times of mixed kinds cannot stop it.
        const CellValue transit = converter ? transitTimeOf(row) : CellValue{std::string()};

        for (std::size_t j = 0; j < kContainerLines.size(); ++j) {
            const ContainerLine& line = kContainerLines[j];
            // For k = 0 this gives rows 2 to 4, for k = 1 rows 5 to 7. The CubicValues row number
            // below is one less because that workbook has no heading row.
            const std::size_t f = 3 * k + 2 + j;
            out.filled.set(f, filled::kOrigin, origin);
            out.filled.setText(f, filled::kDest, "AUEC");
            out.filled.setText(f, filled::kVia, via);
            writeConstantCells(out.filled, f);
            out.filled.setText(f, filled::kContainer, line.filledType);
            out.filled.set(f, filled::kTransitTime, transit);
            out.filled.setText(f, filled::kStartDate, start);
            out.filled.setText(f, filled::kExpiryDate, expiry);
            out.filled.set(f, filled::kContractNumber, *contractNumber_);

            const std::size_t cv = 3 * k + 1 + j;
            out.cubicValues.set(cv, 1, sheet_.cell(row, line.rateColumn));
            // The port as the sheet holds it, even where Filled gets a replaced code: CNSHA stays
            // CNSHA here while the Converter variant writes CNSGH as the origin.
            out.cubicValues.set(cv, 2, port);
            out.cubicValues.setText(cv, 3, line.cubicType);
            if (converter) {
                out.cubicValues.setText(cv, 4, start);
                out.cubicValues.setText(cv, 5, expiry);
            }
        }
    }

    std::string viaOf(std::size_t row) const {
        const CellView routing = sheet_.view(row, col::K);
        const auto* text = std::get_if<std::string_view>(&routing);
        // A number in column K is treated like a text without words: both leave the word empty and
        // end in the error below.
        const std::string_view word = text ? hyundai::lastWord(*text) : std::string_view{};
        if (word.empty())
            throw ConversionError(sheet_.name(), {row, col::K},
                                  "expected routing text whose last word is the Via location, "
                                  "found " +
                                      describeCell(routing));
        return std::string(word);
    }

    std::string dateOf(std::size_t row, std::size_t column, std::string_view which) const {
        const CellView value = sheet_.view(row, column);
        const auto* serial = std::get_if<double>(&value);
        const std::string expected =
            "expected the " + std::string(which) + " date as a date serial";
        // The negated test refuses NaN as well as zero and negative serials.
        if (serial == nullptr || !(*serial > 0))
            throw ConversionError(sheet_.name(), {row, column},
                                  expected + ", found " + describeCell(value));
        try {
            return workbook::isoDate(workbook::dateFromSerial(*serial, dates_));
        } catch (const workbook::WorkbookError& e) {
            // A positive serial can still fail to convert; rethrowing adds the sheet and the cell
            // to the message.
            throw ConversionError(sheet_.name(), {row, column}, expected + ", found " + e.what());
        }
    }

    // The greatest of L, M and N: all numbers, or all texts by character
    // codes (empty text least); an empty cell is empty text.
    CellValue transitTimeOf(std::size_t row) const {
        const std::array<CellView, 3> times{sheet_.view(row, col::L), sheet_.view(row, col::M),
                                            sheet_.view(row, col::N)};
        // The first cell sets the kind the other two must match. An empty cell counts as text, so
        // 12, 15 and an empty N throw, while three empty cells give empty text.
        const bool numbers = std::holds_alternative<double>(times[0]);
        for (const CellView& t : times)
            if (std::holds_alternative<double>(t) != numbers)
                throw ConversionError(sheet_.name(), {row, col::L},
                                      "expected three transit times in L" +
                                          std::to_string(row + 1) + ":N" + std::to_string(row + 1) +
                                          " that are all numbers or all texts, found " +
                                          describeCell(times[0]) + ", " + describeCell(times[1]) +
                                          " and " + describeCell(times[2]));
        // Numbers 12, 15 and 9 give 15, but texts "12", "15" and "9" give "9", because the first
        // differing character decides.
        CellView greatest = times[0];
        for (const CellView& t : times)
            if (greatest < t) greatest = t;  // same alternative: compares values
        return workbook::toValue(greatest);
    }

    const Sheet& sheet_;
    workbook::DateSystem dates_;
    HyundaiVariant variant_;
    WorkProgress& progress_;
    std::optional<CellValue> contractNumber_;
};

}  // namespace

HyundaiAnchors findHyundaiAnchors(const Sheet& sheet) {
    HyundaiAnchors anchors;
    for (std::size_t row = 0; row < sheet.rows(); ++row) {
        visitRowTexts(sheet, row, [&](std::size_t c, std::string_view text) {
            if (text == "S/C NO.") {
                // Thrown even if a lower "S/C NO." would have replaced this one, since the scan
                // stops at the first such cell.
                if (c + 1 >= sheet.cols())
                    throw ConversionError(sheet.name(), {row, c},
                                          "\"S/C NO.\" stands in the last column, with no "
                                          "cell to its right for the contract number");
                anchors.contractNumber = sheet.cell(row, c + 1);
            }
            if (text == "POL") {
                // A "POL" at row index 5 gives start row 7; one found lower down overwrites it.
                anchors.startRow = row + 2;
                return true;
            }
            return false;
        });
    }
    return anchors;
}

std::size_t findHyundaiEndBound(const Sheet& sheet) {
    // Column C has index 2, so three columns must exist before the marker search reads it.
    if (sheet.cols() <= 2)
        throw ConversionError(sheet.name(), "the sheet has " + std::to_string(sheet.cols()) +
                                                " columns; the end marker needs columns B and C");
    // A marker in sheet row 40 has index 39 and gives 38. convert() stops before that index, so
    // sheet row 38 is the last one it visits.
    if (const auto marker = findEndMarkerRow(sheet, col::C)) return *marker - 1;
    throw ConversionError(sheet.name(),
                          "no end marker (a row from row 17 on with column B filled and "
                          "column C empty)");
}

HyundaiConversion convertHyundai(const workbook::Sheet& sheet, workbook::DateSystem dates,
                                 HyundaiVariant variant, WorkProgress& progress) {
    return HyundaiSheet(sheet, dates, variant, progress).convert();
}

}  // namespace ratedesk
