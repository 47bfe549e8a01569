#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "template/PortCodes.h"
#include "workbook/CellValue.h"
#include "workbook/Sheet.h"

namespace ratedesk {

// A merged range of the "SB Rates" sheet with its row numbers (counted from
// 1) and the origin its rows carry.
struct OriginRange {
    std::string reference;  // "B20:B25"
    std::size_t firstRow = 0;
    std::size_t lastRow = 0;
    // The first non-empty column B value of the rate sheet's rows firstRow to
    // lastRow - 1; nothing when they are all empty.
    std::optional<workbook::CellValue> originText;
    bool startsInColumnB = false;
};

// Reads one merged range against the rate sheet. Every range is read this
// way, whatever its column, before the others are dropped. Throws
// ConversionError for a reference that is not two cells of one column letter
// each, or when the search for the origin text runs past the sheet's last row
// having met only empty column B cells.
OriginRange readMergedRange(const workbook::Sheet& rates, std::string_view mergedSheet,
                            std::string_view reference);

// The ranges that start in column B, in the order the sheet lists them.
std::vector<OriginRange> originRanges(const workbook::Sheet& rates, std::string_view mergedSheet,
                                      const std::vector<std::string>& merged);

// The origin for the 0-based row `row`: that of the first range whose first
// and last row numbers (counted from 1) enclose it, so a range over sheet
// rows s to e answers sheet rows s + 1 to e + 1. Nothing when no range does.
// Throws ConversionError naming the row's column B cell of `sheetName` when
// the answering range has no origin text.
std::optional<workbook::CellValue> checkRange(std::size_t row, std::span<const OriginRange> ranges,
                                              std::string_view sheetName);

// checkRange's answers for every row below `rows`, found once: a scan of all
// ranges for every line grows with the square of the sheet. The first range
// in the sheet's order still wins where (in a damaged file) ranges overlap.
class OriginRangeIndex {
  public:
    OriginRangeIndex(std::span<const OriginRange> ranges, std::size_t rows);
    // The range checkRange would take for `row`, or none.
    const OriginRange* answering(std::size_t row) const;

  private:
    std::span<const OriginRange> ranges_;
    std::vector<std::uint32_t> answer_;  // per row: 1 + the range's index, or 0
};

// checkRange through the index, with the same answers and failures.
std::optional<workbook::CellValue> checkRange(std::size_t row, const OriginRangeIndex& index,
                                              std::string_view sheetName);

// The port codes of an origin text, in order; nothing at the first name the
// table lacks. Names are cut by character: letters (and the six characters
// between Z and a), blanks and commas make a name; "/" and ";" separate
// names; "(" and any other character below "A" end the text. Each name is
// trimmed of blanks and upper-cased before the lookup.
std::optional<std::vector<workbook::CellValue>> origins(std::string_view text,
                                                        const PortCodeTable& table);

// The codes of the destination label that equals the whole value exactly;
// nothing for any other value, a number included.
std::optional<std::span<const std::string_view>> destinations(const workbook::CellView& value);

// A validity text "d/m/yy - d/m/yy" as "dd-mm-yyyy" twice; anything else is
// kept whole as the start, without an expiry.
struct Validity {
    std::string start;
    std::optional<std::string> expiry;
    bool operator==(const Validity&) const = default;
};
Validity date(std::string_view text);

}  // namespace ratedesk
