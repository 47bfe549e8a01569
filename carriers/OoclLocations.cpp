/*
 * Turns the location and validity texts of an OOCL rate sheet into port codes and dates.
 * originRanges reads merged references into OriginRange records, OriginRangeIndex maps each row to
 * the record that answers it, and checkRange returns that record's origin value. origins then
 * splits an origin text into names for the port-code table, while destinations and date need only
 * the value they are given. The index keeps a span over the records, so these must outlive it and
 * stay where they are. Names and labels that cannot be resolved give an empty optional; malformed
 * ranges and answering ranges without an origin throw ConversionError.
 */
#include "carriers/OoclLocations.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "template/ConversionError.h"
#include "template/Whitespace.h"
#include "workbook/CellRef.h"
#include "workbook/DateSerial.h"

namespace ratedesk {

namespace {

using workbook::CellValue;
using workbook::CellView;

constexpr std::size_t kColumnB = 1;

// The row number of one end of a merged range: everything after its single
// column letter. 0 when that is not a row number.
std::size_t rowNumberOf(std::string_view cell) {
    // substr(1) would throw std::out_of_range on an empty view, so the missing end of "B20:" has
    // to be caught first.
    if (cell.empty()) return 0;
    return workbook::parseRowNumber(cell.substr(1));
}

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

OriginRange readMergedRange(const workbook::Sheet& rates, std::string_view mergedSheet,
                            std::string_view reference) {
    const auto fail = [&](std::string_view why) {
        throw ConversionError(mergedSheet,
                              "merged range " + inQuotes(reference) + ": " + std::string(why));
    };
    const std::size_t colon = reference.find(':');
    // fail throws and so does not return. Without a colon, colon + 1 would wrap to 0 and the whole
    // reference would pass for its own last cell.
    if (colon == std::string_view::npos) fail("expected a first cell, a colon and a last cell");
    OriginRange range;
    range.reference = std::string(reference);
    // The colon found above guarantees at least one character for front(). "BA20" starts with B
    // too, but is refused below because "A20" is not a row number.
    range.startsInColumnB = reference.front() == 'B';
    const std::string_view first = reference.substr(0, colon), last = reference.substr(colon + 1);
    range.firstRow = rowNumberOf(first);
    range.lastRow = rowNumberOf(last);
    for (const auto& [cell, row] :
         {std::pair(first, range.firstRow), std::pair(last, range.lastRow)})
        if (row == 0)
            fail("expected a cell of one column letter and a row number, found " + inQuotes(cell) +
                 " (columns from AA on are not read)");

    // For "B20:B25" this looks at sheet rows 20 to 24, which are indexes 19 to 23. A range of one
    // row never enters the loop and keeps originText empty; that becomes an error only once
    // originOf has to answer a row with it.
    for (std::size_t number = range.firstRow; number < range.lastRow; ++number) {
        const std::size_t index = number - 1;
        // Reached only while the cells so far were empty, so a range that hangs below the sheet is
        // still accepted when its origin is found first.
        if (index >= rates.rows())
            throw ConversionError(
                rates.name(),
                "merged range " + inQuotes(reference) + " of " + inQuotes(mergedSheet) +
                    " reaches below the sheet's last row (row " + std::to_string(rates.rows()) +
                    ") with column B empty from row " + std::to_string(range.firstRow) +
                    " on, so its origin cannot be found");
        const CellView value = rates.view(index, kColumnB);
        const auto* text = std::get_if<std::string_view>(&value);
        // A value that is not text, such as a number, counts as an origin; only an empty text lets
        // the search go on.
        if (text == nullptr || !text->empty()) {
            range.originText = workbook::toValue(value);
            break;
        }
    }
    return range;
}

std::vector<OriginRange> originRanges(const workbook::Sheet& rates, std::string_view mergedSheet,
                                      const std::vector<std::string>& merged) {
    std::vector<OriginRange> all;
    all.reserve(merged.size());
    for (const std::string& reference : merged)
        all.push_back(readMergedRange(rates, mergedSheet, reference));
    std::erase_if(all, [](const OriginRange& range) { return !range.startsInColumnB; });
    return all;
}

namespace {

// Both checkRange overloads end here, which keeps their answers and errors alike. A null range
// means that no merged range answers the row and is not an error.
std::optional<CellValue> originOf(const OriginRange* range, std::size_t row,
                                  std::string_view sheetName) {
    if (range == nullptr) return std::nullopt;
    if (!range->originText)
        throw ConversionError(sheetName, {row, kColumnB},
                              "expected an origin: column B is empty and merged range " +
                                  inQuotes(range->reference) +
                                  ", which answers this row, has no origin in column B "
                                  "of its rows but the last");
    return range->originText;
}

}  // namespace

std::optional<CellValue> checkRange(std::size_t row, std::span<const OriginRange> ranges,
                                    std::string_view sheetName) {
    for (const OriginRange& range : ranges)
        if (row >= range.firstRow && row <= range.lastRow) return originOf(&range, row, sheetName);
    return std::nullopt;
}

OriginRangeIndex::OriginRangeIndex(std::span<const OriginRange> ranges, std::size_t rows)
    : ranges_(ranges), answer_(rows, 0) {
    // answer_ stores index + 1 in 32 bits and keeps 0 for "no range", so the number of ranges
    // itself must fit.
    if (ranges.size() >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("too many merged ranges");
    // nextFree[r]: the first row at or after r that no earlier range has
    // taken, so each row is taken once however the ranges overlap.
    std::vector<std::size_t> nextFree(rows + 1);
    // Every row starts out free, as its own root. The extra entry at `rows` is never taken, so
    // find stops there at the latest and stays inside the vector.
    std::iota(nextFree.begin(), nextFree.end(), std::size_t{0});
    const auto find = [&](std::size_t r) {
        // The first loop walks to the root; the second points every row passed on the way straight
        // at it, which keeps later searches short.
        std::size_t root = r;
        while (nextFree[root] != root) root = nextFree[root];
        while (nextFree[r] != root) r = std::exchange(nextFree[r], root);
        return root;
    };
    // Going in order gives a contested row to the earlier range. With ranges 20 to 25 and 23 to 30
    // in a sheet of 100 rows, the first takes 20 to 25; then find(23) gives 26 and the second
    // takes 26 to 30.
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        // Rows from `rows` on are never asked for; row `rows` stays free as the end.
        const std::size_t end = std::min(ranges[i].lastRow + 1, rows);
        // Also keeps find within nextFree when a range starts below the sheet.
        if (ranges[i].firstRow >= end) continue;
        for (std::size_t r = find(ranges[i].firstRow); r < end; r = find(r)) {
            answer_[r] = static_cast<std::uint32_t>(i + 1);
            nextFree[r] = r + 1;
        }
    }
}

const OriginRange* OriginRangeIndex::answering(std::size_t row) const {
    if (row >= answer_.size() || answer_[row] == 0) return nullptr;
    return &ranges_[answer_[row] - 1];
}

std::optional<CellValue> checkRange(std::size_t row, const OriginRangeIndex& index,
                                    std::string_view sheetName) {
    return originOf(index.answering(row), row, sheetName);
}

// Gathers a name character by character and looks it up at a separator, at an ending character or
// at the end of the text. "Shanghai/Ningbo (CN)" looks up "SHANGHAI" at the slash and "NINGBO" at
// the parenthesis, where reading stops. One unknown name discards the codes already found. An
// empty text gives an empty list, not an empty optional.
std::optional<std::vector<CellValue>> origins(std::string_view text, const PortCodeTable& table) {
    std::vector<CellValue> codes;
    std::string name;
    const auto lookUp = [&] {
        std::string_view trimmed = name;
        while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
        std::string query(trimmed);
        // ASCII letters are enough here, since name only receives characters from 'A' to 'z',
        // blanks and commas.
        for (char& c : query)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        auto code = table.lookup(query);
        if (!code) return false;
        codes.push_back(std::move(*code));
        return true;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because where char is signed, bytes from 128 up would be negative and end the
        // text as characters below 'A'. As it is, they are skipped without joining the name.
        const auto code = static_cast<unsigned char>(text[i]);
        if ((code >= 65 && code <= 122) || code == ' ' || code == ',') name += text[i];
        if (code == '(' ||
            (code < 65 && code != '/' && code != ' ' && code != ',' && code != ';')) {
            if (!lookUp()) return std::nullopt;
            return codes;
        }
        if (code == '/' || code == ';') {
            if (!lookUp()) return std::nullopt;
            name.clear();
        }
        // The last name has no separator after it. A lone blank left behind a separator, as in
        // "Shanghai/ ", is not taken for a name.
        if (i + 1 == text.size() && name != " ")
            if (!lookUp()) return std::nullopt;
    }
    return codes;
}

namespace {

struct DestinationLabel {
    std::string_view label;
    // Views one of the constant arrays below, which live as long as the program, so destinations
    // can return it without copying.
    std::span<const std::string_view> codes;
};

constexpr std::string_view kNzFour[] = {"NZAKL", "NZLYT", "NZNPR", "NZTRG"};
constexpr std::string_view kNzFive[] = {"NZAKL", "NZLYT", "NZNPR", "NZWLG", "NZTRG"};
constexpr std::string_view kAuEastCoast[] = {"AUEC"};
constexpr std::string_view kAdelaideFremantle[] = {"AUADL", "AUFRE"};
constexpr std::string_view kAustralia[] = {"AU"};
constexpr std::string_view kWellington[] = {"NZWLG"};
constexpr std::string_view kAdelaide[] = {"AUADL"};
constexpr std::string_view kFremantle[] = {"AUFRE"};

// The labels OOCL sheets print, compared whole and exactly; the first equal
// one wins. Rows 1 and 10 carry full-width parentheses, row 5 ASCII ones, and
// the two give different codes.
constexpr std::array<DestinationLabel, 14> kDestinationLabels{{
    {"Akl, Lyt, Npr & Trg\xEF\xBC\x88"
     "CNS\xEF\xBC\x89",
     kNzFour},
    {"Bne, Syd & Melb", kAuEastCoast},
    {"Adl & Fre", kAdelaideFremantle},
    {"Bne, Syd, Melb, Adl & Fre", kAustralia},
    {"Akl, Lyt, Npr & Trg(CNS)", kNzFive},
    {"Wel", kWellington},
    {"Akl, Lyt, Npr, Wel & Trg", kNzFour},
    {"Bne, Syd, Melb, Ade & Fre", kAustralia},
    {"Akl, Lyt, Npr & Trg", kNzFour},
    {"Akl, Lyt, Npr & Trg\xEF\xBC\x88"
     "NZS\xEF\xBC\x89",
     kNzFour},
    {"Adl", kAdelaide},
    {"Fre", kFremantle},
    {" Fre", kFremantle},
    {"Adl ", kAdelaide},
}};

// One or two digits for day and month, exactly two for the year.
std::optional<unsigned> digitsOf(std::string_view text, std::size_t minimum, std::size_t maximum) {
    // The callers allow at most two characters, so value stays at 99 or below and cannot overflow.
    if (text.size() < minimum || text.size() > maximum) return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

// Needs a value below 100; a larger one would make value / 10 more than a single digit.
std::string twoDigits(unsigned value) {
    return std::string(1, static_cast<char>('0' + value / 10)) +
           static_cast<char>('0' + value % 10);
}

// "1/7/21" -> "01-07-2021"; two-digit years 69 to 99 are 1969 to 1999.
std::optional<std::string> dayMonthYear(std::string_view part) {
    const std::size_t slash1 = part.find('/');
    if (slash1 == std::string_view::npos) return std::nullopt;
    const std::size_t slash2 = part.find('/', slash1 + 1);
    if (slash2 == std::string_view::npos) return std::nullopt;
    const auto day = digitsOf(part.substr(0, slash1), 1, 2);
    const auto month = digitsOf(part.substr(slash1 + 1, slash2 - slash1 - 1), 1, 2);
    // Takes everything after the second slash, so "1/7/21/5" fails here on its length.
    const auto shortYear = digitsOf(part.substr(slash2 + 1), 2, 2);
    if (!day || !month || !shortYear) return std::nullopt;
    const unsigned year = *shortYear + (*shortYear >= 69 ? 1900 : 2000);
    // Refuses dates that pass the digit checks but do not exist, such as 31/2/21.
    if (!workbook::isCalendarDate(
            {static_cast<int>(year), static_cast<int>(*month), static_cast<int>(*day)}))
        return std::nullopt;
    return twoDigits(*day) + "-" + twoDigits(*month) + "-" + std::to_string(year);
}

}  // namespace

std::optional<std::span<const std::string_view>> destinations(const CellView& value) {
    const auto* text = std::get_if<std::string_view>(&value);
    if (text == nullptr) return std::nullopt;
    for (const DestinationLabel& row : kDestinationLabels)
        if (row.label == *text) return row.codes;
    return std::nullopt;
}

// "1/7/21 - 31/7/21" becomes "01-07-2021" and "31-07-2021". Both halves must parse, otherwise the
// text is kept untouched: "2021-03-01" splits into "2021" and "03", which have no slashes.
// Anything after a second hyphen is ignored once the two halves are valid.
Validity date(std::string_view text) {
    const Validity whole{std::string(text), std::nullopt};
    const std::size_t hyphen = text.find('-');
    if (hyphen == std::string_view::npos) return whole;
    const std::size_t next = text.find('-', hyphen + 1);
    const std::string_view firstPart = trimWhitespace(text.substr(0, hyphen));
    const std::string_view secondPart = trimWhitespace(text.substr(
        hyphen + 1, next == std::string_view::npos ? std::string_view::npos : next - hyphen - 1));
    auto start = dayMonthYear(firstPart);
    auto expiry = dayMonthYear(secondPart);
    if (!start || !expiry) return whole;
    return {std::move(*start), std::move(*expiry)};
}

}  // namespace ratedesk
