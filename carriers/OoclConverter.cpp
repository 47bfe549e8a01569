/*
 * Turns the first sheet of an OOCL workbook into two workbooks, with three container rows for each
 * pairing of a line's origins and destinations. Lines are read from top to bottom, and that order
 * matters: a line with an empty origin cell can depend on the lines above it. Each side of a line
 * becomes a list of codes or, failing that, one raw text that is marked in both outputs. A running
 * pair count places the output rows. The merged ranges are fetched before the first line, so a
 * workbook that cannot supply them fails before any line is converted.
 */
#include "carriers/OoclConverter.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "carriers/EndMarkerRow.h"
#include "carriers/OoclLocations.h"
#include "template/ConversionError.h"
#include "template/LabelScan.h"
#include "template/RateTemplate.h"
#include "workbook/NumberText.h"
#include "workbook/WorkbookError.h"

namespace ratedesk {

namespace {

using workbook::CellValue;
using workbook::CellView;
using workbook::Sheet;

namespace col {
constexpr std::size_t B = 1, C = 2, D = 3, I = 8;
}  // namespace col

namespace cubic {
// Columns of the CubicValues workbook, counted from 1, unlike the source columns above.
constexpr std::size_t kRate = 1, kContainer = 2, kPol = 3, kDest = 4, kStartDate = 5,
                      kExpiryDate = 6;
}  // namespace cubic

struct Container {
    std::string_view text;
    std::size_t rateColumn;
};
// The rate columns are 0-based, so 3, 4 and 5 are D, E and F.
constexpr std::array<Container, 3> kContainers{{{"20Gp", 3}, {"40Gp", 4}, {"40Hc", 5}}};

// Entries of one side of a rate line: codes, or the raw text marked.
struct Entries {
    std::vector<CellValue> values;
    // When set, values holds exactly one std::string; writePair relies on this when it takes the
    // text with std::get.
    bool unresolved = false;
};

// Good for one conversion: convert() moves out_ away and does not reset pairs_ or carried_. The
// workbook, the port table and the progress object are held by reference and must outlive it.
class OoclSheet {
  public:
    OoclSheet(const workbook::Workbook& book, const PortCodeTable& ports, WorkProgress& progress)
        : book_(book), sheet_(book.sheet(0)), ports_(ports), progress_(progress) {}

    OoclConversion convert() {
        out_.filled = makeFilledWorkbook();
        const std::size_t headingRow = findOoclHeadingRow(sheet_);
        const std::size_t endRow = findOoclEndRow(sheet_);
        ranges_ = readOriginRanges();
        // Has to come before the loop, because convertLine dereferences rangeIndex_ without
        // testing it.
        rangeIndex_.emplace(ranges_, endRow);

        for (std::size_t row = headingRow + 1; row < endRow; ++row) {
            tellRow(progress_, row, headingRow + 1, endRow, "rows converted");
            convertLine(row);
        }

        out_.lineCount = static_cast<long long>(pairs_) - 3;
        out_.unresolved = unresolved_.list();
        return std::move(out_);
    }

  private:
    std::vector<OriginRange> readOriginRanges() const {
        return originRanges(sheet_, kOoclMergedSheet, ooclMergedRanges(book_));
    }

    void convertLine(std::size_t row) {
        const CellView origin = sheet_.view(row, col::B);
        const CellView destination = sheet_.view(row, col::C);
        // Returns before carried_ is touched, so the origin of a skipped line is not remembered
        // for the lines below.
        if (workbook::isEmpty(sheet_.view(row, col::D)) || workbook::isEmpty(destination)) return;
        // The heading can be repeated among the lines; without this test "Origin" would be looked
        // up as a port and carried on.
        if (const auto* text = std::get_if<std::string_view>(&origin); text && *text == "Origin")
            return;

        if (workbook::isEmpty(origin)) {
            // When checkRange gives nothing, the origin already carried stays in force: after a
            // line with origin X, empty origins outside any range keep using X.
            if (auto carried = checkRange(row, *rangeIndex_, sheet_.name()))
                carried_ = std::move(*carried);
        } else {
            carried_ = workbook::toValue(origin);
        }
        const Entries pol = polEntries();
        const Entries dest = destinationEntries(destination);

        std::optional<Validity> validity;  // read only for a line that writes a pair
        for (const CellValue& polEntry : pol.values) {
            for (const CellValue& destEntry : dest.values) {
                // Read once and shared by the line's pairs: two origins and three destinations
                // give six pairs, or 18 rows, from one validity. A line with no entries on one
                // side cannot fail on its validity.
                if (!validity) validity = date(validityText(row));
                writePair(row, *validity, polEntry, pol.unresolved, destEntry, dest.unresolved);
            }
        }
    }

    std::string validityText(std::size_t row) const {
        if (sheet_.cols() <= col::I)
            throw ConversionError(sheet_.name(), {row, col::I},
                                  "expected the validity in column I, but the sheet has only " +
                                      std::to_string(sheet_.cols()) + " columns");
        return workbook::valueText(sheet_.view(row, col::I));
    }

    Entries polEntries() const {
        // A carried number skips the lookup and is marked unresolved, as is a text for which
        // origins gives no codes. The whole text is then the single entry.
        if (const auto* text = std::get_if<std::string>(&carried_))
            if (auto codes = origins(*text, ports_)) return {std::move(*codes), false};
        return {{workbook::valueText(carried_)}, true};
    }

    static Entries destinationEntries(const CellView& destination) {
        if (const auto codes = destinations(destination)) {
            Entries entries;
            for (const std::string_view code : *codes)
                entries.values.emplace_back(std::string(code));
            return entries;
        }
        return {{workbook::valueText(destination)}, true};
    }

    void writePair(std::size_t row, const Validity& validity, const CellValue& pol,
                   bool polUnresolved, const CellValue& dest, bool destUnresolved) {
        for (std::size_t k = 0; k < kContainers.size(); ++k) {
            const Container& container = kContainers[k];
            // Taken as it stands: convertLine requires only column D, so an empty E or F still
            // gives a row, with an empty rate.
            const CellValue rate = sheet_.cell(row, container.rateColumn);

            workbook::NewWorkbook& f = out_.filled;
            // Pair 0 takes rows 2 to 4; pair 2 with k = 1 takes 3 × 2 + 2 + 1 = 9. Its CubicValues
            // row is 8, as no headings stand there.
            const std::size_t fr = 3 * pairs_ + 2 + k;
            f.set(fr, filled::kOrigin, pol);
            f.set(fr, filled::kDest, dest);
            writeConstantCells(f, fr);
            f.setText(fr, filled::kCarrierOrganisation, "OOCL_WW");
            f.setText(fr, filled::kContainer, container.text);
            f.setText(fr, filled::kCommodityCode, "GEN");
            f.setText(fr, filled::kStartDate, validity.start);
            // Without an expiry this cell is not set here, nor is its CubicValues counterpart.
            if (validity.expiry) f.setText(fr, filled::kExpiryDate, *validity.expiry);

            workbook::NewWorkbook& cv = out_.cubicValues;
            const std::size_t cr = 3 * pairs_ + 1 + k;
            cv.set(cr, cubic::kRate, rate);
            cv.setText(cr, cubic::kContainer, container.text);
            cv.set(cr, cubic::kPol, pol);
            cv.set(cr, cubic::kDest, dest);
            cv.setText(cr, cubic::kStartDate, validity.start);
            if (validity.expiry) cv.setText(cr, cubic::kExpiryDate, *validity.expiry);

            // Runs for each of the three container rows, so the marks cover the whole pair in both
            // workbooks.
            if (polUnresolved)
                markUnresolved(f, cv, {fr, filled::kOrigin, cr, cubic::kPol},
                               std::get<std::string>(pol), unresolved_, out_.polMismatches);
            if (destUnresolved)
                markUnresolved(f, cv, {fr, filled::kDest, cr, cubic::kDest},
                               std::get<std::string>(dest), unresolved_, out_.podMismatches);
        }
        // Raised only after all three rows, since their row numbers are worked out from the same
        // count.
        ++pairs_;
    }

    const workbook::Workbook& book_;
    const Sheet& sheet_;
    const PortCodeTable& ports_;
    WorkProgress& progress_;
    std::vector<OriginRange> ranges_;
    std::optional<OriginRangeIndex> rangeIndex_;
    // Until an origin is met this is a single blank, so an earlier line with an empty origin and
    // no merged value looks up " ".
    CellValue carried_ = std::string(" ");
    std::size_t pairs_ = 0;
    UnresolvedTexts unresolved_;
    OoclConversion out_;
};

}  // namespace

std::size_t findOoclHeadingRow(const Sheet& sheet) {
    return requireFirstOccurrence(sheet, "Origin", "the rate lines cannot be found").row;
}

std::size_t findOoclEndRow(const Sheet& sheet) {
    // Column D has index 3, so four columns must exist before the marker search reads it.
    if (sheet.cols() < 4)
        throw ConversionError(sheet.name(), "expected columns A to D, found " +
                                                std::to_string(sheet.cols()) +
                                                ", so no end row (column B filled, C and D "
                                                "empty) can be found");
    // The marker itself is the bound: a marker at index 29 lets convert() read lines up to index
    // 28.
    if (const auto marker = findEndMarkerRow(sheet, col::D)) return *marker;
    throw ConversionError(sheet.name(),
                          "no end row: no row from row 17 down has column B filled and "
                          "columns C and D empty");
}

const std::vector<std::string>& ooclMergedRanges(const workbook::Workbook& book) {
    // The errors below name the first sheet, because the one with the merged cells may not exist.
    const std::string& first = book.sheet(0).name();
    if (book.format() != workbook::WorkbookFormat::Xlsx)
        throw ConversionError(
            first, "expected an OOXML workbook (.xlsx) for the merged cells of \"" +
                       std::string(kOoclMergedSheet) + "\", found a legacy .xls workbook");
    try {
        // Only a missing sheet is turned into a ConversionError; other workbook errors pass
        // through unchanged.
        return book.mergedRanges(kOoclMergedSheet);
    } catch (const workbook::NoSuchSheet&) {
        throw ConversionError(first, "expected a sheet named \"" + std::string(kOoclMergedSheet) +
                                         "\" for the merged origin cells, found none");
    }
}

OoclConversion convertOocl(const workbook::Workbook& book, const PortCodeTable& ports,
                           WorkProgress& progress) {
    return OoclSheet(book, ports, progress).convert();
}

}  // namespace ratedesk
