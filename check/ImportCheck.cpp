/*
 * Checks a Filled sheet, and its CubicValues sheet when there is one, against what the import
 * takes, and returns the problems in sheet and cell order. checkFilled makes one FilledChecker for
 * one run: headings and stray cells first, then gaps, then the data rows, then the rates. The gap
 * check has to come before the rows, because it finds the last data row and fills emptyRows_,
 * which the later steps use. Problems gather in problems_ and the lanes seen so far in lanes_. The
 * functions at the end turn problems into text and supply dates.
 */
#include "check/ImportCheck.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

#include "template/RateTemplate.h"
#include "workbook/NumberText.h"
#include "workbook/WorkbookError.h"

namespace ratedesk::check {

namespace {

using workbook::CalendarDate;
using workbook::CellPosition;
using workbook::CellValue;
namespace chr = std::chrono;

constexpr std::size_t kTemplateColumns = kTemplateHeadings.size();

// 0-based columns of the Filled sheet.
constexpr std::size_t col(std::size_t oneBased) { return oneBased - 1; }

using workbook::plainNumberText;

// 'Wenzhou', the number 5, nothing (an empty cell).
std::string described(const CellValue& value) {
    // The wording fits after "is" in a message. Quotes set a text apart from a number: '5' is a
    // text, the number 5 is not.
    if (const auto* number = std::get_if<double>(&value))
        return "the number " + plainNumberText(*number);
    const auto& text = std::get<std::string>(value);
    return text.empty() ? std::string("empty") : "'" + text + "'";
}

// A number gives an empty text, so a Problem carries the cell's content only when the cell holds
// text.
std::string textOf(const CellValue& value) {
    const auto* text = std::get_if<std::string>(&value);
    return text ? *text : std::string();
}

std::string_view headingOf(std::size_t column) { return kTemplateHeadings[column]; }

// Plain ASCII ranges, independent of the locale; accented letters do not count as upper case.
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The forms Origin and Dest. take: a UN/LOCODE (CNSHA), or the shorter
// country and region codes the converters write (AU, AUEC).
bool isLocationCode(std::string_view text) {
    // The length comes first because the next tests read characters 0 and 1. With two letters such
    // as AU nothing is left for the test below, and it passes. Only the form is judged, not
    // whether the place exists.
    if (text.size() < 2 || text.size() > 5 || !isUpper(text[0]) || !isUpper(text[1])) return false;
    return std::all_of(text.begin() + 2, text.end(),
                       [](char c) { return isUpper(c) || isDigit(c); });
}

// Size and type as the converters write them: 20Gp and 40Hc (Hyundai, OOCL),
// 20GP, 40HC, 20RE, 40RE (HAPAG, HSUD), 20TK, 45HC (MSC).
bool isContainerKind(std::string_view text) {
    static constexpr std::string_view kSizes[] = {"20", "40", "45"};
    static constexpr std::string_view kTypes[] = {"GP", "HC", "RE", "TK", "OT", "FR", "PL", "HR"};
    if (text.size() != 4) return false;
    if (std::find(std::begin(kSizes), std::end(kSizes), text.substr(0, 2)) == std::end(kSizes))
        return false;
    // The type is compared in upper case, so 20Gp and 20GP both pass.
    std::string type(text.substr(2));
    for (char& c : type)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

// Takes digits alone: no sign, no space, no empty text. There is no test for overflow, so callers
// must pass short texts; parseDateText passes two or four characters.
std::optional<int> digits(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Builds the date without testing it, so an impossible one such as 30 February can be held until
// isRealDate asks.
chr::year_month_day ymdOf(const CalendarDate& date) {
    return chr::year_month_day(chr::year(date.year), chr::month(static_cast<unsigned>(date.month)),
                               chr::day(static_cast<unsigned>(date.day)));
}

bool isRealDate(const CalendarDate& date) { return ymdOf(date).ok(); }

// A count of days, so that dates can be compared and subtracted. A day past the end of its month
// rolls over into the next one, which checkValidity uses for leap days.
chr::sys_days daysOf(const CalendarDate& date) { return ymdOf(date); }

// The two date texts the converters write: 2021-01-31 (Hyundai), 31-01-2021 (OOCL).
struct DateText {
    CalendarDate date;
    // False for a text in the right form that names no day of the calendar, so that checkDate can
    // give the two cases different messages.
    bool real = false;
};
// The place of the dashes decides the order of the parts. "31-01-2021" has no dash at index 4, so
// the second form applies and gives day 31, month 1, year 2021. None means the text has neither
// form or holds something other than digits.
std::optional<DateText> parseDateText(std::string_view text) {
    std::optional<int> year, month, day;
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        year = digits(text.substr(0, 4));
        month = digits(text.substr(5, 2));
        day = digits(text.substr(8, 2));
    } else if (text.size() == 10 && text[2] == '-' && text[5] == '-') {
        day = digits(text.substr(0, 2));
        month = digits(text.substr(3, 2));
        year = digits(text.substr(6, 4));
    }
    if (!year || !month || !day) return std::nullopt;
    const CalendarDate date{*year, *month, *day};
    // The year is tested separately because the calendar type accepts year 0.
    return DateText{date, *year >= 1 && isRealDate(date)};
}

// The Filled data rows, each the same width, and the cells marked red.
class FilledChecker {
  public:
    FilledChecker(const CheckedSheet& filled, const CheckedSheet* cubicValues,
                  const CheckOptions& options)
        : filled_(filled), cubic_(cubicValues), options_(options) {
        // A cell's last fill is the one it shows.
        for (const auto& fill : filled.fills) {
            const std::pair cell{fill.cell.row, fill.cell.col};
            if (fill.foreground == kMarkerFill.foreground)
                markedCells_.insert(cell);
            else
                markedCells_.erase(cell);
        }
    }

    // Meant for one call per object: the problems are moved out at the end, and lanes_ would still
    // hold the rows of the first run.
    std::vector<Problem> run() {
        checkHeadings();
        checkExtraColumns();
        const std::size_t lastDataRow = checkRowsWithoutGaps();
        // Rows are taken from top to bottom, so a repeated lane is reported at the lower row and
        // refers to the upper one. Index 0 is the heading row.
        for (std::size_t row = 1; row <= lastDataRow; ++row)
            if (!emptyRows_[row]) checkRow(row);
        if (cubic_) checkCubicValues(lastDataRow);
        // false sorts before true, so the Filled sheet comes first, and within a sheet the
        // problems without a cell come before those with one, by row and then column. Being
        // stable, the sort keeps problems of one cell in the order the checks found them.
        std::stable_sort(problems_.begin(), problems_.end(), [](const auto& a, const auto& b) {
            const auto key = [](const Problem& p) {
                return std::tuple(p.sheet != kFilledSheet, p.cell.has_value(),
                                  p.cell ? p.cell->row : 0, p.cell ? p.cell->col : 0);
            };
            return key(a) < key(b);
        });
        return std::move(problems_);
    }

  private:
    const workbook::Sheet& sheet() const { return filled_.sheet; }

    // A cell outside the sheet reads as empty, so a sheet with too few columns gets ordinary "is
    // empty" problems.
    CellValue value(std::size_t row, std::size_t column) const {
        if (row >= sheet().rows() || column >= sheet().cols()) return std::string();
        return sheet().cell(row, column);
    }

    // A number counts as content, even 0; a stored cell with an empty text does not. The callback
    // answers true at the first content it meets.
    bool rowIsEmpty(std::size_t row) const {
        return !sheet().visitStoredCells(row, [](std::size_t, const workbook::CellView& v) {
            const auto* text = std::get_if<std::string_view>(&v);
            return text == nullptr || !text->empty();
        });
    }

    // The one place where problems_ grows. Row and column are 0-based; messages that name a row
    // add 1 themselves.
    void add(std::string_view sheetName, std::optional<CellPosition> cell, Severity severity,
             Rule rule, std::string message, const CellValue& value = std::string()) {
        problems_.push_back(
            {std::string(sheetName), cell, severity, rule, std::move(message), textOf(value)});
    }
    // For the Filled sheet; looks up the cell's value itself, so callers pass the position alone.
    void error(std::size_t row, std::size_t column, Rule rule, std::string message) {
        add(kFilledSheet, CellPosition{row, column}, Severity::Error, rule, std::move(message),
            value(row, column));
    }
    // Does not test options_.warnings. Each caller does so first, and a new caller has to do the
    // same.
    void warning(std::size_t row, std::size_t column, Rule rule, std::string message) {
        add(kFilledSheet, CellPosition{row, column}, Severity::Warning, rule, std::move(message),
            value(row, column));
    }

    void checkHeadings() {
        // One problem for an empty sheet, in place of 25 about missing headings.
        if (sheet().rows() == 0) {
            add(kFilledSheet, CellPosition{0, 0}, Severity::Error, Rule::Layout,
                "The sheet is empty: row 1 must hold the 25 headings");
            return;
        }
        for (std::size_t c = 0; c < kTemplateColumns; ++c) {
            const CellValue found = value(0, c);
            if (found == CellValue(std::string(headingOf(c)))) continue;
            error(0, c, Rule::Layout,
                  "Heading of column " + workbook::columnName(c) + " is " + described(found) +
                      ", the import expects '" + std::string(headingOf(c)) + "'");
        }
    }

    // Row 1 is included, so an extra heading is reported as well.
    void checkExtraColumns() {
        for (std::size_t row = 0; row < sheet().rows(); ++row)
            sheet().visitStoredCells(row, [&](std::size_t column, const workbook::CellView& v) {
                // false lets the visit go on to the next cell, so that each stray cell gets its
                // own problem.
                if (column < kTemplateColumns) return false;
                const CellValue found = workbook::toValue(v);
                if (!workbook::isEmpty(found))
                    error(row, column, Rule::Layout,
                          "Cell beyond column Y holds " + described(found) +
                              "; the import takes columns A to Y only");
                return false;
            });
    }

    // The last row that holds data; an empty row above it is a gap.
    std::size_t checkRowsWithoutGaps() {
        // Indexed by sheet row. The entry of the heading row stays false and is not used.
        emptyRows_.assign(sheet().rows(), false);
        // Stays 0 when there is no data row, and then run checks no row at all.
        std::size_t last = 0;
        for (std::size_t row = 1; row < sheet().rows(); ++row) {
            emptyRows_[row] = rowIsEmpty(row);
            if (!emptyRows_[row]) last = row;
        }
        // Stops before the last data row, so empty rows at the end are no gaps. With data in rows
        // 2, 3 and 5, last is index 4 and row 4 alone is reported.
        for (std::size_t row = 1; row < last; ++row)
            if (emptyRows_[row])
                add(kFilledSheet, CellPosition{row, 0}, Severity::Error, Rule::Layout,
                    "Row " + std::to_string(row + 1) +
                        " is empty, with data below it; the data rows must follow each other "
                        "from row 2");
        return last;
    }

    bool isMarked(std::size_t row, std::size_t column) const {
        return markedCells_.contains({row, column});
    }

    void checkPlace(std::size_t row, std::size_t column) {
        const CellValue found = value(row, column);
        const std::string heading(headingOf(column));
        // The exception is for Origin alone: a red Dest. is an error in an updated workbook too.
        const bool changeMark = column == col(filled::kOrigin) && options_.markedOriginsAreChanges;
        if (isMarked(row, column) && !changeMark) {
            error(row, column, Rule::Marked,
                  heading + " " + described(found) +
                      " is still marked red: the port was not found in the port-code table");
            // Leaves after one problem, so that a marked cell is not also reported for its form.
            return;
        }
        if (workbook::isEmpty(found)) {
            error(row, column, Rule::Place, heading + " is empty");
            return;
        }
        const auto* text = std::get_if<std::string>(&found);
        if (text == nullptr)
            error(row, column, Rule::Place,
                  heading + " is the number " + plainNumberText(std::get<double>(found)) +
                      ", not a location code");
        else if (!isLocationCode(*text))
            error(row, column, Rule::Place, heading + " '" + *text + "' is not a location code");
    }

    // Takes the 1-based column of the filled constants, while checkPlace and value count from 0;
    // col makes the step between them. The match is exact, so "sea" fails where "SEA" is expected.
    void checkConstant(std::size_t row, std::size_t oneBased, std::string_view expected) {
        const CellValue found = value(row, col(oneBased));
        if (found == CellValue(std::string(expected))) return;
        error(row, col(oneBased), Rule::Constant,
              std::string(headingOf(col(oneBased))) + " is " + described(found) +
                  ", the import takes '" + std::string(expected) + "'");
    }

    void checkContainer(std::size_t row) {
        const std::size_t c = col(filled::kContainer);
        const CellValue found = value(row, c);
        const auto* text = std::get_if<std::string>(&found);
        // A number cell such as 20 falls through and is reported, just like an unknown text.
        if (text != nullptr && isContainerKind(*text)) return;
        error(row, c, Rule::Container,
              workbook::isEmpty(found)
                  ? std::string("Cont/ULD is empty")
                  : "Cont/ULD " + described(found) +
                        " is not a container type the converters write (20GP, 40GP, 40HC, "
                        "20RE, 40RE, 20TK, 45HC, ...)");
    }

    // The date of a Start Date or Expiry Date cell, when it holds one.
    std::optional<CalendarDate> checkDate(std::size_t row, std::size_t oneBased) {
        const std::size_t c = col(oneBased);
        const std::string heading(headingOf(c));
        const CellValue found = value(row, c);
        // A number is read as a day number in the workbook's own date system, since the same
        // number means different days in the 1900 and 1904 systems.
        if (const auto* number = std::get_if<double>(&found)) {
            try {
                const CalendarDate date = workbook::dateFromSerial(*number, filled_.dateSystem);
                if (options_.warnings)
                    warning(
                        row, c, Rule::DayNumber,
                        heading + " is the day number " + plainNumberText(*number) + " (" +
                            workbook::isoDate(date) +
                            "), not a date text such as the Hyundai and OOCL conversions write; "
                            "the import may read the number instead of the date");
                // The date is returned whether or not the warning was given, so the checks on
                // validity and expiry also cover day numbers.
                return date;
            } catch (const workbook::WorkbookError&) {
                // dateFromSerial throws for a number that stands for no date; here that becomes a
                // problem of this cell and the check goes on.
                error(
                    row, c, Rule::Date,
                    heading + " is the number " + plainNumberText(*number) + ", which is no date");
                return std::nullopt;
            }
        }
        const std::string& text = std::get<std::string>(found);
        if (text.empty()) {
            error(row, c, Rule::Date, heading + " is empty");
            return std::nullopt;
        }
        const auto parsed = parseDateText(text);
        if (!parsed) {
            error(row, c, Rule::Date,
                  heading + " '" + text + "' is not a date in the form YYYY-MM-DD or DD-MM-YYYY");
            return std::nullopt;
        }
        // 31-02-2021 gets here: the form is right, the day does not exist.
        if (!parsed->real) {
            error(row, c, Rule::Date, heading + " '" + text + "' is not a real date");
            return std::nullopt;
        }
        return parsed->date;
    }

    // Both dates must be real. The problem is placed on the expiry cell. An expiry on the start
    // day itself is accepted.
    void checkValidity(std::size_t row, const CalendarDate& start, const CalendarDate& expiry) {
        const std::size_t c = col(filled::kExpiryDate);
        const auto from = daysOf(start), to = daysOf(expiry);
        if (to < from) {
            error(row, c, Rule::Date,
                  "Expiry Date " + workbook::isoDate(expiry) + " is before Start Date " +
                      workbook::isoDate(start));
            // The length of a reversed period means nothing, so the test for a year is left out.
            return;
        }
        // The same day one year on is still within the limit: from 2021-01-31, an expiry on
        // 2022-01-31 passes, and one on 2022-02-01 is reported as 366 days.
        const chr::sys_days yearLater = chr::year_month_day(
            chr::year(start.year + 1), chr::month(static_cast<unsigned>(start.month)),
            chr::day(static_cast<unsigned>(start.day)));  // 29 February: 1 March
        if (to > yearLater && options_.warnings)
            warning(row, c, Rule::Validity,
                    "Valid for " + std::to_string((to - from).count()) + " days, from " +
                        workbook::isoDate(start) + " to " + workbook::isoDate(expiry) +
                        ": more than a year");
    }

    // A rate that expires today has not passed yet.
    void checkExpired(std::size_t row, const CalendarDate& expiry) {
        if (!options_.warnings || daysOf(expiry) >= daysOf(options_.today)) return;
        warning(row, col(filled::kExpiryDate), Rule::Validity,
                "Expiry Date " + workbook::isoDate(expiry) + " has passed (today is " +
                    workbook::isoDate(options_.today) + ")");
    }

    void checkRow(std::size_t row) {
        checkPlace(row, col(filled::kOrigin));
        checkPlace(row, col(filled::kDest));
        checkConstant(row, filled::kMode, "SEA");
        checkConstant(row, filled::kCurrency, "USD");
        checkContainer(row);
        checkConstant(row, filled::kContainerClass, "N");
        checkConstant(row, filled::kServiceLevel, "STD");
        const auto start = checkDate(row, filled::kStartDate);
        const auto expiry = checkDate(row, filled::kExpiryDate);
        // The period needs both dates, the test against today just the expiry, so a bad start date
        // does not hide an expired rate.
        if (start && expiry) checkValidity(row, *start, *expiry);
        if (expiry) checkExpired(row, *expiry);
        checkDuplicate(row);
    }

    using LaneKey = std::vector<CellValue>;
    // The two dates are part of the key, so one route listed for two periods is no repeat. Values
    // are compared as stored: a date text and a day number for the same day make different lanes.
    LaneKey laneOf(std::size_t row) const {
        LaneKey key;
        for (const std::size_t c :
             {filled::kOrigin, filled::kDest, filled::kVia, filled::kContainer, filled::kStartDate,
              filled::kExpiryDate, filled::kContractNumber})
            key.push_back(value(row, col(c)));
        return key;
    }

    // Filled index 1 is the first data row and belongs to CubicValues index 0. The caller must not
    // pass 0, the heading row, because the subtraction would wrap round. None means that there is
    // no such cell, which is not the same as an empty rate.
    std::optional<CellValue> rateOf(std::size_t filledRow) const {
        if (!cubic_ || filledRow - 1 >= cubic_->sheet.rows() || cubic_->sheet.cols() == 0)
            return std::nullopt;
        return cubic_->sheet.cell(filledRow - 1, 0);
    }

    static std::string rateText(const CellValue& rate) {
        if (const auto* number = std::get_if<double>(&rate)) return plainNumberText(*number);
        return "'" + std::get<std::string>(rate) + "'";
    }

    // try_emplace keeps the row that came first, so a third line of a lane is compared with the
    // first and not with the second. The problem is placed in column A, standing for the whole
    // row.
    void checkDuplicate(std::size_t row) {
        const auto [first, added] = lanes_.try_emplace(laneOf(row), row);
        if (added) return;
        const std::size_t earlier = first->second;
        const auto rate = rateOf(row), earlierRate = rateOf(earlier);
        // Compared as stored, without parsing: the number 1250 and the text "1250" count as
        // different rates, and rateText shows the text in quotes.
        const bool differ = rate && earlierRate && *rate != *earlierRate;
        // Two different rates for one lane are an error and always reported. The other repeats are
        // warnings, so they end here when warnings are off.
        if (!differ && !options_.warnings) return;
        const std::string lane =
            "the lane of row " + std::to_string(earlier + 1) + " (" +
            workbook::plainValueText(value(row, col(filled::kOrigin))) + " to " +
            workbook::plainValueText(value(row, col(filled::kDest))) + ", " +
            workbook::plainValueText(value(row, col(filled::kContainer))) + ")";
        if (!rate || !earlierRate) {
            warning(row, 0, Rule::Duplicate,
                    "Row " + std::to_string(row + 1) + " repeats " + lane +
                        "; without the CubicValues workbook the rates cannot be compared");
        } else if (*rate == *earlierRate) {
            warning(row, 0, Rule::Duplicate,
                    "Row " + std::to_string(row + 1) + " repeats " + lane + " with the same rate " +
                        rateText(*rate));
        } else {
            error(row, 0, Rule::Duplicate,
                  "Row " + std::to_string(row + 1) + " repeats " + lane + " with another rate: " +
                      rateText(*rate) + " here, " + rateText(*earlierRate) + " there");
        }
    }

    // HSUD writes a legend into column K beside the rates; the rate rows are
    // those with something in columns A to J.
    std::size_t cubicValuesRows() const {
        // The sheet's own row count would include the legend. With rates in rows 1 and 2 and a
        // legend down to row 5, the result is 2. An empty row between rates still counts, since
        // the last row with content decides.
        const workbook::Sheet& sheet = cubic_->sheet;
        std::size_t rows = 0;
        for (std::size_t row = 0; row < sheet.rows(); ++row)
            if (sheet.visitStoredCells(row, [](std::size_t column, const workbook::CellView& v) {
                    const auto* text = std::get_if<std::string_view>(&v);
                    return column < 10 && (text == nullptr || !text->empty());
                }))
                rows = row + 1;
        return rows;
    }

    // Compares the number of rate rows with the last data row. As Filled has one heading row, its
    // last 0-based data index equals the number of rates expected: data in rows 2 to 10 gives 9.
    void checkCubicValues(std::size_t lastDataRow) {
        const std::size_t rateRows = cubicValuesRows();
        if (rateRows != lastDataRow)
            add(kCubicValuesSheet, std::nullopt, Severity::Error, Rule::Layout,
                "CubicValues has " + std::to_string(rateRows) + " rate rows and Filled " +
                    std::to_string(lastDataRow) +
                    " data rows; rate row n must belong to Filled row n + 1");
        const workbook::Sheet& sheet = cubic_->sheet;
        // Stops at the shorter of the two; rows beyond it are already covered by the problem about
        // the counts.
        for (std::size_t row = 0; row < std::min(rateRows, lastDataRow); ++row) {
            const CellValue rate = sheet.cols() > 0 ? sheet.cell(row, 0) : CellValue(std::string());
            // Each message also names the Filled row, two above the 0-based index: CubicValues
            // index 0 belongs to Filled row 2.
            const auto problem = [&](Severity severity, std::string message) {
                add(kCubicValuesSheet, CellPosition{row, 0}, severity, Rule::Rate,
                    std::move(message) + " (Filled row " + std::to_string(row + 2) + ")", rate);
            };
            if (const auto* number = std::get_if<double>(&rate)) {
                // Written as a negation so that a value that is not a number is refused as well as
                // zero and less.
                if (!(*number > 0))
                    problem(Severity::Error,
                            "Rate " + plainNumberText(*number) + " is not above zero");
            } else if (workbook::isEmpty(rate)) {
                // Possible inside the counted rows, because a cell in columns B to J is enough to
                // make a rate row.
                problem(Severity::Error, "Rate is empty");
            } else if (options_.warnings) {
                problem(Severity::Warning,
                        "Rate " + described(rate) + " is text: the import takes no text rate");
            }
        }
    }

    // References and a pointer to the caller's objects, not copies: they must outlive the checker.
    // cubic_ is null when there is no CubicValues sheet.
    const CheckedSheet& filled_;
    const CheckedSheet* cubic_;
    const CheckOptions& options_;
    // Row and column of the cells whose last fill has the marker colour, both 0-based.
    std::set<std::pair<std::size_t, std::size_t>> markedCells_;
    std::vector<bool> emptyRows_;  // by row, from checkRowsWithoutGaps
    // For each lane, the first row that holds it.
    std::map<LaneKey, std::size_t> lanes_;
    std::vector<Problem> problems_;
};

}  // namespace

std::vector<Problem> checkFilled(const CheckedSheet& filled, const CheckedSheet* cubicValues,
                                 const CheckOptions& options) {
    // The checker lives for this one expression, so the arguments need to last no longer than the
    // call.
    return FilledChecker(filled, cubicValues, options).run();
}

std::string_view severityName(Severity severity) {
    return severity == Severity::Error ? "error" : "warning";
}

// Empty for a problem that concerns a whole sheet, such as differing row counts.
std::string cellNameOf(const Problem& problem) {
    return problem.cell ? workbook::cellName(problem.cell->row, problem.cell->col) : std::string();
}

// The cell part is left out when there is none: "sheet!A2: error: Origin is empty" with a cell,
// "sheet: error: ..." without.
std::string problemLine(const Problem& problem) {
    const std::string cell = cellNameOf(problem);
    return problem.sheet + (cell.empty() ? "" : "!" + cell) + ": " +
           std::string(severityName(problem.severity)) + ": " + problem.message;
}

std::size_t errorCount(std::span<const Problem> problems) {
    return static_cast<std::size_t>(
        std::count_if(problems.begin(), problems.end(),
                      [](const auto& p) { return p.severity == Severity::Error; }));
}

CalendarDate localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm calendar{};
#ifdef _WIN32
    // The Windows function takes its arguments in the opposite order and returns zero on success.
    if (localtime_s(&calendar, &now) != 0) throw std::runtime_error("local time unavailable");
#else
    if (localtime_r(&now, &calendar) == nullptr) throw std::runtime_error("local time unavailable");
#endif
    // tm counts years from 1900 and months from 0, while CalendarDate holds them as written: 121
    // and 0 become 2021 and 1.
    return {calendar.tm_year + 1900, calendar.tm_mon + 1, calendar.tm_mday};
}

std::optional<CalendarDate> parseIsoDate(std::string_view text) {
    // The dashes are tested here because parseDateText would also accept DD-MM-YYYY.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto parsed = parseDateText(text);
    // A text in the right form that is no real date gives none as well, so callers cannot tell the
    // two cases apart.
    if (!parsed || !parsed->real) return std::nullopt;
    return parsed->date;
}

}  // namespace ratedesk::check
