/*
 * Turns the XML events of one worksheet part into a sheet and its list of merged ranges. A handler
 * tracks where it stands with a few flags, gathers the text of a cell as it arrives, and converts
 * and stores it only when the cell closes, since the type decides how the text is read. The part
 * goes through the fast scanner first if the options allow; if that gives up, a new handler
 * repeats the work from the start under expat. Cell dates share the ISO 8601 conversion that is
 * also open to other callers.
 */
#include "workbook/xlsx/WorksheetParser.h"

#include <charconv>
#include <cmath>

#include "workbook/CellRef.h"
#include "workbook/WorkbookError.h"
#include "workbook/xlsx/SharedStrings.h"
#include "workbook/xlsx/SheetScanner.h"
#include "workbook/xlsx/XmlStream.h"

namespace ratedesk::workbook::xlsx {

namespace {

enum class CellType { Number, Shared, Inline, FormulaText, Boolean, Error, Date };

// An empty t counts as a number, and a cell with no t at all gets the same default in startCell.
// Nothing means an unknown type, which the caller turns into an error rather than guessing.
std::optional<CellType> cellTypeOf(std::string_view t) {
    if (t.empty() || t == "n") return CellType::Number;
    if (t == "s") return CellType::Shared;
    if (t == "inlineStr") return CellType::Inline;
    if (t == "str") return CellType::FormulaText;
    if (t == "b") return CellType::Boolean;
    if (t == "e") return CellType::Error;
    if (t == "d") return CellType::Date;
    return std::nullopt;
}

// Limits beyond the grid are left to SheetBuilder so that its message names
// them; only what cannot be a reference at all is refused here.
constexpr auto kReferenceLimits = CellNameLimits::Syntax;

// Reads exactly count decimal digits, with no sign or space, and moves pos past them. Returns -1
// and leaves pos alone if the text is too short or holds another character, so callers test for a
// negative result.
int digits(std::string_view text, std::size_t& pos, std::size_t count) {
    if (pos + count > text.size()) return -1;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return value;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

// "HH:MM[:SS[.fff]]" as a day fraction; pos moves past it.
std::optional<double> parseTime(std::string_view text, std::size_t& pos) {
    const int hour = digits(text, pos, 2);
    if (hour < 0 || !expect(text, pos, ':')) return std::nullopt;
    const int minute = digits(text, pos, 2);
    if (minute < 0) return std::nullopt;
    double seconds = 0;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        const std::size_t start = pos;
        // Digits and dots are gathered loosely here; from_chars then has to consume all of them,
        // so "10.5" passes and "1.2.3" does not. At least two characters are needed, which refuses
        // a lone "5".
        while (pos < text.size() && ((text[pos] >= '0' && text[pos] <= '9') || text[pos] == '.'))
            ++pos;
        const auto [end, ec] = std::from_chars(text.data() + start, text.data() + pos, seconds);
        if (ec != std::errc() || end != text.data() + pos || pos - start < 2) return std::nullopt;
    }
    // Hour 24 is let through so that "24:00" gives 1.0, a whole day, and seconds below 61 leave
    // room for a leap second.
    if (hour > 24 || minute > 59 || seconds >= 61) return std::nullopt;
    // "10:10:10" gives (36000 + 600 + 10) / 86400, about 0.4237.
    return (hour * 3600.0 + minute * 60.0 + seconds) / 86400.0;
}

// "Z" or "+hh:mm"/"-hh:mm": Excel has no time zones, so the wall time stands.
bool skipZone(std::string_view text, std::size_t& pos) {
    // Succeeds only if the zone, or its absence, ends the text, so this is also the check that
    // nothing trails a date or time. The colon is optional: "+01:00" and "+0100" pass, "+01" does
    // not.
    if (pos == text.size()) return true;
    if (text[pos] == 'Z') return ++pos == text.size();
    if (text[pos] != '+' && text[pos] != '-') return false;
    ++pos;
    if (digits(text, pos, 2) < 0) return false;
    if (pos < text.size() && text[pos] == ':') ++pos;
    return digits(text, pos, 2) >= 0 && pos == text.size();
}

// The flags nest: inInline_ and inValue_ are set only while inCell_ is, so the callbacks test the
// innermost state first. One handler serves one pass over one part, because position and cells
// build up from event to event.
class WorksheetHandler final : public XmlHandler {
  public:
    // partSize: the inflated size the zip headers state, to size the cell
    // store from; 0 to let it grow.
    WorksheetHandler(const std::string& sheetName, const WorksheetContext& context,
                     std::uint64_t partSize = 0)
        : name_(sheetName),
          context_(context),
          builder_(sheetName, context.pool),
          partSize_(partSize) {}

    void startElement(std::string_view name, const XmlAttributes& attributes) override {
        // Everything below an inline string belongs to its text collector, so this test must come
        // before the one for inCell_, which also holds here.
        if (inInline_) {
            inlineText_.start(name);
            return;
        }
        // Other children of a cell, such as its formula, are ignored; their text is dropped too,
        // because characters() keeps text only while a flag asks for it.
        if (inCell_) {
            if (name == "v") {
                inValue_ = true;
                hasValue_ = true;
            } else if (name == "is") {
                inInline_ = true;
                hasInline_ = true;
                inlineText_.clear();
            }
            return;
        }
        if (name == "c") {
            if (inSheetData_) startCell(attributes);
        } else if (name == "row") {
            if (inSheetData_) startRow(attributes);
        } else if (name == "sheetData") {
            inSheetData_ = true;
            // Falls back to an estimate from the part's size when no usable dimension came before
            // the data: 28,000 bytes reserve room for 1,000 cells.
            if (!reserved_) reserve(partSize_ / kTypicalCellBytes);
        } else if (name == "dimension") {
            reserveForDimension(attributes.find("ref"));
        } else if (name == "mergeCell") {
            if (const auto ref = attributes.find("ref"); ref && !ref->empty())
                merged_.emplace_back(*ref);
        }
    }

    void endElement(std::string_view name) override {
        if (inInline_) {
            if (name == "is")
                inInline_ = false;
            else
                inlineText_.end(name);
            return;
        }
        if (inCell_) {
            if (name == "v") {
                inValue_ = false;
            } else if (name == "c") {
                inCell_ = false;
                // The cell is stored only now, when its value and inline text are complete.
                finishCell();
            }
            return;
        }
        if (name == "sheetData") inSheetData_ = false;
    }

    // Appends rather than assigns, because one text may arrive in several pieces.
    void characters(std::string_view text) override {
        if (inValue_)
            value_.append(text);
        else if (inInline_)
            inlineText_.characters(text);
    }

    // Moves the builder and the merged ranges out, so call it once, after the last event.
    ParsedSheet finish() { return {std::move(builder_).build(), std::move(merged_)}; }

  private:
    // Names the cell from row_ and col_, so it may be used only after startCell has placed the
    // current cell.
    [[noreturn]] void cellFault(const std::string& what) const {
        throw DamagedWorkbook("sheet \"" + name_ + "\": cell " + cellName(row_, col_) + " " + what);
    }

    // Growing the store one doubling at a time copies it over and over, and
    // shrinking a store larger than its cells copies it once more. A dense
    // sheet's dimension is its exact cell count; trusted only as far as the
    // part's bytes could hold that many cells (the headers may lie too, but
    // the memory reserved then stays untouched).
    static constexpr std::uint64_t kTypicalCellBytes = 28;   // <c r="AB12" t="s"><v>3</v></c>
    static constexpr std::uint64_t kSmallestCellBytes = 15;  // <c><v>1</v></c>
    void reserve(std::uint64_t cells) {
        // Set even for zero cells, so that the store is sized at most once per part.
        reserved_ = true;
        if (cells > 0) builder_.reserve(static_cast<std::size_t>(cells));
    }
    void reserveForDimension(std::optional<std::string_view> ref) {
        if (reserved_ || !ref) return;
        const std::size_t colon = ref->find(':');
        const auto first = parseCellName(ref->substr(0, colon), kReferenceLimits);
        // A dimension with no colon, such as "A1", is a single cell and so both corners.
        const auto last = colon == std::string_view::npos
                              ? first
                              : parseCellName(ref->substr(colon + 1), kReferenceLimits);
        if (!first || !last || last->row < first->row || last->col < first->col) return;
        const std::uint64_t cells =
            std::uint64_t{last->row - first->row + 1} * std::uint64_t{last->col - first->col + 1};
        // "A1:C10" claims 30 cells and is believed only if the part has at least 450 bytes. A
        // claim that is too large leaves reserved_ unset, so the estimate at sheetData still
        // applies. With a part size of 0 no claim passes.
        if (cells <= partSize_ / kSmallestCellBytes) reserve(cells);
    }

    void startRow(const XmlAttributes& attributes) {
        if (const auto r = attributes.find("r")) {
            // parseRowNumber gives 0 for text that is no row number; valid rows count from 1 and
            // are stored from 0.
            const std::size_t number = parseRowNumber(*r);
            if (number == 0)
                throw DamagedWorkbook("sheet \"" + name_ + "\": row number \"" + std::string(*r) +
                                      "\" is not a row of a sheet");
            row_ = number - 1;
        } else {
            // A row without a number follows the one before it: after r="5", stored as 4, it
            // becomes 5, which is sheet row 6. The first row has none before it and starts at 0.
            row_ = rowsSeen_ == 0 ? 0 : row_ + 1;
        }
        ++rowsSeen_;
        nextCol_ = 0;
    }

    void startCell(const XmlAttributes& attributes) {
        inCell_ = true;
        // The previous cell's leftovers must go here, since value_ and the flags are reused;
        // otherwise a blank cell would take its neighbour's value.
        hasValue_ = false;
        hasInline_ = false;
        value_.clear();
        type_ = CellType::Number;
        std::optional<std::string_view> ref;
        // One pass picks up both attributes, in whichever order they come.
        attributes.forEach([&](std::string_view attr, std::string_view value) {
            if (attr == "r") {
                ref = value;
            } else if (attr == "t") {
                const auto type = cellTypeOf(value);
                if (!type)
                    throw DamagedWorkbook("sheet \"" + name_ +
                                          "\": a cell has the unknown type \"" +
                                          std::string(value) + "\"");
                type_ = *type;
            }
        });
        if (ref) {
            const auto parsed = parseCellName(*ref, kReferenceLimits);
            if (!parsed)
                throw DamagedWorkbook("sheet \"" + name_ + "\": \"" + std::string(*ref) +
                                      "\" is not a cell reference");
            // The cell's own reference wins over the row element's number, and later rows without
            // a number count on from it.
            row_ = parsed->row;
            col_ = parsed->col;
        } else {
            // A cell without a reference sits just right of the one before it, or in the first
            // column of its row: after C4 comes D4.
            col_ = nextCol_;
        }
        nextCol_ = col_ + 1;
    }

    // Text types are settled first because they are stored even when empty; the other types need a
    // value, and without one the cell is left out.
    void finishCell() {
        switch (type_) {
            case CellType::Inline:
                // An inline string with no text is an empty text cell, not a blank.
                if (hasInline_)
                    builder_.setText(row_, col_, inlineText_.finish());
                else
                    builder_.setText(row_, col_, value_);
                return;
            case CellType::FormulaText:
                // Decodes value_ in place, so it must run before the text is stored.
                decodeEscapes(value_);
                builder_.setText(row_, col_, value_);
                return;
            default:
                break;
        }
        // A styled <c> without a value carries formatting only.
        if (!hasValue_ || value_.empty()) return;
        switch (type_) {
            case CellType::Number:
                builder_.setNumber(row_, col_, number());
                break;
            case CellType::Shared: {
                // An unsigned target makes from_chars refuse "-1", and the check on end refuses
                // "3x".
                std::uint32_t index = 0;
                const auto [end, ec] =
                    std::from_chars(value_.data(), value_.data() + value_.size(), index);
                if (ec != std::errc() || end != value_.data() + value_.size())
                    cellFault("names shared string \"" + value_ + "\", which is not an index");
                if (index >= context_.sharedStrings.size())
                    cellFault("names shared string " + value_ + " of " +
                              std::to_string(context_.sharedStrings.size()));
                // The table maps a shared index to a pool index, which means something only in the
                // pool the builder was made with; both come from the same context.
                builder_.setPooledText(row_, col_, context_.sharedStrings[index]);
                break;
            }
            case CellType::Boolean:
                if (value_ == "1" || value_ == "true")
                    builder_.setNumber(row_, col_, 1);
                else if (value_ == "0" || value_ == "false")
                    builder_.setNumber(row_, col_, 0);
                else
                    cellFault("holds \"" + value_ + "\", which is not a boolean");
                break;
            case CellType::Error:
                // An error value such as "#N/A" is kept as its text.
                builder_.setText(row_, col_, value_);
                break;
            case CellType::Date: {
                const auto serial = serialFromIsoText(value_, context_.dateSystem);
                if (!serial) cellFault("holds \"" + value_ + "\", which is not an ISO 8601 date");
                builder_.setNumber(row_, col_, *serial);
                break;
            }
            default:
                break;
        }
    }

    double number() const {
        double value = 0;
        const auto [end, ec] = std::from_chars(value_.data(), value_.data() + value_.size(), value);
        // from_chars also accepts "inf" and "nan", hence the isfinite test, and it may stop early,
        // hence the test on end. The message quotes at most 40 characters of the value.
        if (ec != std::errc() || end != value_.data() + value_.size() || !std::isfinite(value))
            cellFault("holds \"" + value_.substr(0, 40) + "\", which is not a number");
        return value;
    }

    // This and context_ are references, so the caller's name and context must outlive the handler.
    const std::string& name_;
    const WorksheetContext& context_;
    SheetBuilder builder_;
    std::vector<std::string> merged_;

    std::uint64_t partSize_;
    bool reserved_ = false;
    bool inSheetData_ = false;
    bool inCell_ = false;
    bool inValue_ = false;
    bool inInline_ = false;
    bool hasValue_ = false;
    bool hasInline_ = false;
    CellType type_ = CellType::Number;
    // Rows and columns count from 0 here; cell references in the file count rows from 1.
    std::size_t row_ = 0;
    std::size_t col_ = 0;
    std::size_t nextCol_ = 0;
    // Only tells the first row from later ones, for rows that carry no number.
    std::size_t rowsSeen_ = 0;
    std::string value_;  // reused for every cell
    StringItemText inlineText_;
};

}  // namespace

std::optional<double> serialFromIsoText(std::string_view text, DateSystem system) {
    std::size_t pos = 0;
    // A colon in third place marks a bare time, since a date has a year digit there. The result is
    // then just the day fraction, whatever the date system.
    if (text.size() >= 3 && text[2] == ':') {
        const auto fraction = parseTime(text, pos);
        if (!fraction || !skipZone(text, pos)) return std::nullopt;
        return *fraction;
    }
    const int year = digits(text, pos, 4);
    if (year < 0 || !expect(text, pos, '-')) return std::nullopt;
    const int month = digits(text, pos, 2);
    if (month < 0 || !expect(text, pos, '-')) return std::nullopt;
    const int day = digits(text, pos, 2);
    if (day < 0) return std::nullopt;
    double fraction = 0;
    if (pos < text.size() && (text[pos] == 'T' || text[pos] == ' ')) {
        ++pos;
        const auto time = parseTime(text, pos);
        if (!time) return std::nullopt;
        fraction = *time;
    }
    if (!skipZone(text, pos)) return std::nullopt;
    // The digits alone would let 2021-02-30 through; this refuses days the calendar lacks.
    if (!isCalendarDate({year, month, day})) return std::nullopt;
    // Excel writes these from a plain epoch, without the phantom 29 February 1900
    // of its serial calendar: serial 0 is written 1899-12-30, 59 is 1900-02-27
    // and 61 is 1900-03-01.
    const long long epoch = system == DateSystem::Excel1904 ? daysSinceEpoch({1904, 1, 1})
                                                            : daysSinceEpoch({1899, 12, 30});
    // 2021-01-01T12:00 gives 44197.5 from the 1900 epoch and 42735.5 from the 1904 one, which lies
    // 1,462 days later.
    return static_cast<double>(daysSinceEpoch({year, month, day}) - epoch) + fraction;
}

ParsedSheet readWorksheet(ZipArchive& archive, std::uint64_t entry, const std::string& partName,
                          const std::string& sheetName, const WorksheetContext& context,
                          const XlsxReadOptions& options) {
    if (options.sheetScanner) {
        std::optional<ParsedSheet> scanned;
        {
            InflatingChunks chunks(archive, entry, partName);
            WorksheetHandler handler(sheetName, context, chunks.sizeHint());
            // finish() runs only after a complete scan; a scan that stopped midway may have left
            // half a sheet in the handler.
            if (scanXml(chunks, handler)) scanned = handler.finish();
        }  // what a scan that gave up had built is gone before expat starts
        if (options.counts != nullptr)
            ++(scanned ? options.counts->scanned : options.counts->gaveUp);
        if (scanned) return std::move(*scanned);
    }
    // Must be a new handler, as the part is read again from its first byte. It gets no part size,
    // so its store grows as cells arrive. A damaged value that made the scanner give up is met
    // again here, and this time the error reaches the caller.
    WorksheetHandler handler(sheetName, context);
    parseXml(archive, entry, partName, handler);
    return handler.finish();
}

}  // namespace ratedesk::workbook::xlsx
