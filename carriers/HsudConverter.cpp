/*
 * Expands each line below the last "POL" heading into every pairing of its loading and discharge
 * ports, and writes each pair as a row in two new workbooks. convert finds the agreement dates
 * first, because all rows share them; convertLine then resolves both location texts, reads the
 * line's rates at its first pair and passes them to writePair. Both output row numbers derive from
 * pairs_, so it may advance only after a pair is written and marked. Rates travel as text
 * throughout. A cell of the wrong kind throws and ends the conversion.
 */
#include "carriers/HsudConverter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "carriers/HsudLocations.h"
#include "template/CellDescription.h"
#include "template/ConversionError.h"
#include "template/LabelScan.h"
#include "template/RateTemplate.h"
#include "template/Whitespace.h"
#include "workbook/NumberText.h"

namespace ratedesk {

namespace {

using workbook::CellValue;
using workbook::CellView;
using workbook::Sheet;

namespace col {
// Source columns, counted from 0.
constexpr std::size_t H = 7, M = 12, R = 17, S = 18, T = 19, W = 22, AD = 29, AF = 31, AJ = 35,
                      AL = 37, AN = 39;
}  // namespace col

namespace cubic {
// Output columns of the CubicValues workbook, counted from 1. Recognition looks for the legend at
// its 0-based column 10, so moving kLegend means changing that check too.
constexpr std::size_t kFreight = 1, kContainer = 2, kPol = 3, kPod = 4, kBaf = 5, kEca = 6,
                      kIsps = 7, kPan = 8, kStartDate = 9, kExpiryDate = 10, kLegend = 11;
}  // namespace cubic

struct CommodityCode {
    std::string_view sheetText;
    std::string_view code;
};
// Matched exactly, case and blanks included; two sheet texts share "GEN".
constexpr std::array<CommodityCode, 4> kCommodityCodes{{
    {"GENERAL", "GEN"},
    {"NOR", "GEN"},
    {"DG", "HAZ"},
    {"REEFER", "REF"},
}};

// What a rate line gives every pair it writes.
struct RateLine {
    std::string container;
    // Views an entry of kCommodityCodes or is empty, so it does not depend on the source cell.
    std::string_view commodityCode;
    CellValue transitTime;
    std::string freight, baf, eca, isps, pan;
};

// The whole part of a number, cut toward zero, in decimal digits.
std::optional<std::string> wholePartText(double value) {
    // Infinity and NaN have no digits to give.
    if (!std::isfinite(value)) return std::nullopt;
    const double whole = std::trunc(value);
    // Cutting -0.5 leaves negative zero, which equals 0 here but would otherwise be printed with
    // its sign.
    if (whole == 0) return "0";  // -0.5 too
    // The largest double has 309 digits before the point, so 400 characters hold it with a sign.
    std::array<char, 400> digits{};
    const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), whole,
                                         std::chars_format::fixed, 0);
    if (ec != std::errc()) return std::nullopt;
    return std::string(digits.data(), end);
}

// A text holding a whole number in decimal digits, blanks around it allowed.
std::optional<std::string> wholeNumberText(std::string_view text) {
    // " +0040 " loses its blanks and sign, then its zeros, and gives "40"; "40.0" gives nothing
    // because the point is not a digit.
    text = trimWhitespace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Catches a blank text and also a sign with nothing after it.
    if (text.empty()) return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    // Leading zeros go so that text and number cells give the same container text. "000" and "-0"
    // both give "0", without a sign.
    const std::size_t firstSignificant = text.find_first_not_of('0');
    if (firstSignificant == std::string_view::npos) return "0";
    std::string whole = negative ? "-" : "";
    whole += text.substr(firstSignificant);
    return whole;
}

// Serves one conversion: the counter and the outputs are members, and convert moves the result out
// at the end.
class HsudSheet {
  public:
    HsudSheet(const Sheet& sheet, const PortCodeTable& ports) : sheet_(sheet), ports_(ports) {}

    HsudConversion convert() {
        out_.filled = makeFilledWorkbook();
        const std::size_t headingRow = findHsudHeadingRow(sheet_);
        const workbook::CellPosition agreement = findHsudAgreementDate(sheet_);
        // The start date stands right of the label and the expiry date directly below the start
        // date. With the label at row 3, column 5, they are at (3, 6) and (4, 6);
        // findHsudAgreementDate has already checked that both lie inside the sheet.
        startDate_ = sheet_.cell(agreement.row, agreement.col + 1);
        expiryDate_ = sheet_.cell(agreement.row + 1, agreement.col + 1);
        for (std::size_t row = headingRow + 1; row < sheet_.rows(); ++row) {
            convertLine(row);
            // Writes the same cells after every line, so repeating it changes nothing. A sheet
            // with no line below the heading gets no legend.
            writeLegend();
        }
        // Has to come before the move, since the list travels inside the result.
        out_.unresolved = unresolved_.list();
        return std::move(out_);
    }

  private:
    void convertLine(std::size_t row) {
        // Both texts are read before any pair is formed, so a number in either column throws even
        // if the other side would yield no port.
        const std::string polText = locationText(row, col::H, "port of loading");
        const std::string podText = locationText(row, col::M, "port of discharge");
        // The added "(" is only for the lookup; the unresolved list gets polText without it.
        const LocationResult pol = destinationMap(ports_, polText + "(");
        const LocationResult pod = destinationMap(ports_, podText);
        std::optional<RateLine> line;  // read only for a line that writes a pair
        // Two loading and three discharge entries give six rows, grouped by loading port. If
        // either side has no entries, nothing is written and the size and rate cells of the line
        // are not checked.
        for (const CellValue& polEntry : pol.entries) {
            for (const CellValue& podEntry : pod.entries) {
                if (!line) line = readRateLine(row);
                writePair(*line, polEntry, podEntry);
                // The failure belongs to the whole location text, not to one entry, so every pair
                // of the line is marked. filledRow() and cubicRow() still name the row just
                // written, because pairs_ has not moved yet.
                if (pol.failed)
                    markUnresolved(out_.filled, out_.cubicValues,
                                   {filledRow(), filled::kOrigin, cubicRow(), cubic::kPol}, polText,
                                   unresolved_, out_.polMismatches);
                if (pod.failed)
                    markUnresolved(out_.filled, out_.cubicValues,
                                   {filledRow(), filled::kDest, cubicRow(), cubic::kPod}, podText,
                                   unresolved_, out_.podMismatches);
                ++pairs_;
            }
        }
        // Here lineCount is the number of pairs written so far, unlike HAPAG's, which counts
        // source rows.
        out_.lineCount = static_cast<long long>(pairs_);
    }

    // A number is refused, with the port's role and the cell named in the error.
    std::string locationText(std::size_t row, std::size_t column, std::string_view port) const {
        const CellView value = sheet_.view(row, column);
        if (const auto* text = std::get_if<std::string_view>(&value)) return std::string(*text);
        throw ConversionError(
            sheet_.name(), {row, column},
            "expected the " + std::string(port) + " as text, found " + describeCell(value));
    }

    // The cells are checked in this order, so the first bad one is the one reported. The transit
    // time is taken as it stands, whether number or text.
    RateLine readRateLine(std::size_t row) const {
        RateLine line;
        line.container = containerText(row);
        line.commodityCode = commodityCode(sheet_.view(row, col::T));
        line.transitTime = sheet_.cell(row, col::W);
        line.freight = rateText(row, col::AD, "freight");
        line.baf = rateText(row, col::AF, "BAF");
        line.eca = rateText(row, col::AJ, "ECA");
        line.isps = rateText(row, col::AL, "ISPS");
        line.pan = rateText(row, col::AN, "PAN");
        return line;
    }

    // "40" and "RF" give "40RE": reefers go in as RE.
    std::string containerText(std::size_t row) const {
        // The size may be a number or a text, and both end as plain digits: 40.0 and " 040 " each
        // give "40".
        const CellView size = sheet_.view(row, col::R);
        const auto* number = std::get_if<double>(&size);
        const auto whole =
            number ? wholePartText(*number) : wholeNumberText(std::get<std::string_view>(size));
        if (!whole)
            throw ConversionError(sheet_.name(), {row, col::R},
                                  "expected the container size as a number or a whole number in "
                                  "digits, found " +
                                      describeCell(size));
        const CellView type = sheet_.view(row, col::S);
        if (const auto* typeNumber = std::get_if<double>(&type))
            return *whole + workbook::numberText(*typeNumber);
        const auto typeText = std::get<std::string_view>(type);
        // The type is compared untrimmed. Any other text is appended unchanged, so size 40 with
        // "GP" gives "40GP".
        if (typeText == "RF" || typeText == "RH") return *whole + "RE";
        return *whole + std::string(typeText);
    }

    // A number or a text missing from the table gives an empty code, not an error.
    static std::string_view commodityCode(const CellView& commodity) {
        if (const auto* text = std::get_if<std::string_view>(&commodity))
            for (const auto& [sheetText, code] : kCommodityCodes)
                if (*text == sheetText) return code;
        return {};
    }

    // Rates stay text: "1,250.00" gives "1250.00".
    std::string rateText(std::size_t row, std::size_t column, std::string_view rate) const {
        const CellView value = sheet_.view(row, column);
        const auto* text = std::get_if<std::string_view>(&value);
        if (text == nullptr)
            throw ConversionError(sheet_.name(), {row, column},
                                  "expected the " + std::string(rate) + " rate as text, found " +
                                      describeCell(value));
        // Commas are dropped wherever they stand and everything else is kept; nothing here checks
        // that the result is a number.
        std::string withoutCommas;
        withoutCommas.reserve(text->size());
        for (const char c : *text)
            if (c != ',') withoutCommas += c;
        return withoutCommas;
    }

    // Writes one pair to both workbooks. Commodity code and transit time go only to the filled
    // one, freight and surcharges only to the other, so the two rows belong together through their
    // position alone.
    void writePair(const RateLine& line, const CellValue& polEntry, const CellValue& podEntry) {
        workbook::NewWorkbook& f = out_.filled;
        const std::size_t fr = filledRow();
        f.set(fr, filled::kOrigin, polEntry);
        f.set(fr, filled::kDest, podEntry);
        writeConstantCells(f, fr);
        f.setText(fr, filled::kContainer, line.container);
        f.setText(fr, filled::kCommodityCode, line.commodityCode);
        f.set(fr, filled::kTransitTime, line.transitTime);
        f.set(fr, filled::kStartDate, startDate_);
        f.set(fr, filled::kExpiryDate, expiryDate_);

        workbook::NewWorkbook& cv = out_.cubicValues;
        const std::size_t cr = cubicRow();
        cv.setText(cr, cubic::kFreight, line.freight);
        cv.setText(cr, cubic::kContainer, line.container);
        cv.set(cr, cubic::kPol, polEntry);
        cv.set(cr, cubic::kPod, podEntry);
        cv.setText(cr, cubic::kBaf, line.baf);
        cv.setText(cr, cubic::kEca, line.eca);
        cv.setText(cr, cubic::kIsps, line.isps);
        cv.setText(cr, cubic::kPan, line.pan);
        cv.set(cr, cubic::kStartDate, startDate_);
        cv.set(cr, cubic::kExpiryDate, expiryDate_);
    }

    void writeLegend() {
        for (std::size_t i = 0; i < kHsudLegend.size(); ++i) {
            out_.cubicValues.setText(i + 1, cubic::kLegend, kHsudLegend[i]);
            out_.cubicValues.setFill(i + 1, cubic::kLegend, kHsudLegendFill);
        }
    }

    // With no pairs yet these give 2, below the headings, and 1; after five pairs they give 7 and
    // 6.
    std::size_t filledRow() const { return pairs_ + 2; }
    std::size_t cubicRow() const { return pairs_ + 1; }

    const Sheet& sheet_;
    const PortCodeTable& ports_;
    // Read once in convert and repeated on every output row.
    CellValue startDate_;
    CellValue expiryDate_;
    std::size_t pairs_ = 0;
    UnresolvedTexts unresolved_;
    HsudConversion out_;
};

}  // namespace

// The last match wins, so "POL" cells above the real heading do no harm, while one further down
// would shift the start. Recognition uses the same finder.
std::size_t findHsudHeadingRow(const Sheet& sheet) {
    return requireLastOccurrence(sheet, "POL", "the heading row cannot be found").row;
}

// Returns the label's position, not a date's. The whole sheet is scanned and a later row replaces
// an earlier one, so the lowest label counts.
workbook::CellPosition findHsudAgreementDate(const Sheet& sheet) {
    constexpr std::string_view label = "Agr. Eff. Date";
    std::optional<workbook::CellPosition> lowest;
    for (std::size_t row = 0; row < sheet.rows(); ++row) {
        visitRowTexts(sheet, row, [&](std::size_t c, std::string_view text) {
            if (text != label) return false;
            // Both edge checks apply to each label as it is met, so an earlier label in the last
            // column throws even if a usable one stands further down. They let convert read the
            // two date cells without testing again.
            if (c + 1 >= sheet.cols())
                throw ConversionError(sheet.name(), {row, c},
                                      "\"Agr. Eff. Date\" stands in the sheet's last column, "
                                      "with no cell to its right for the start date");
            if (row + 1 >= sheet.rows())
                throw ConversionError(sheet.name(), {row, c},
                                      "\"Agr. Eff. Date\" stands in the sheet's last row, "
                                      "with no cell below the start date for the expiry date");
            lowest = workbook::CellPosition{row, c};
            return true;
        });
    }
    // Reached only when no cell equals the label exactly; a text that merely contains it does not
    // count.
    if (!lowest) throw missingLabel(sheet, label, "the agreement dates cannot be found");
    return *lowest;
}

HsudConversion convertHsud(const workbook::Sheet& sheet, const PortCodeTable& ports) {
    return HsudSheet(sheet, ports).convert();
}

}  // namespace ratedesk
