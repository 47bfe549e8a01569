// Each Filled workbook here is a good Hyundai conversion with one fault
// planted by the test, saved and read back as the import would get it.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "carriers/HyundaiConverter.h"
#include "check/CheckFiles.h"
#include "output/Saving.h"
#include "template/RateTemplate.h"
#include "tests/carriers/HyundaiSheets.h"
#include "tests/support/TempFolder.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using workbook::NewWorkbook;

// Lies inside the validity of the good conversion, so an expiry is past or not only where a plant
// moves it: 2021-01-14 has passed, 2021-01-15 has not.
constexpr workbook::CalendarDate kToday{2021, 1, 15};

// Three source rows: Filled rows 2-4 CNSGH (from CNSHA), 5-7 KRPUS, 8-10
// CNQDG (from CNTAO), each 20Gp, 40Gp, 40Hc, valid 2021-01-01 to 2021-01-31.
HyundaiConversion goodConversion() {
    // Each source row gives three rates in the order of the containers, and CubicValues row n
    // holds the rate of Filled row n + 1. KRPUS at 900 for a 20Gp is therefore Filled row 5 and
    // CubicValues row 4. The plants below count on these positions.
    workbook::Sheet sheet = test::HyundaiSheet()
                                .standardFrame()
                                .rateRow(12, std::string("CNSHA"))
                                .rateRow(13, std::string("KRPUS"), {900.0, 1800.0, 1900.0})
                                .rateRow(14, std::string("CNTAO"), {950.0, 1850.0, 1950.0})
                                .build();
    return convertHyundai(sheet, workbook::DateSystem::Excel1900);
}

// Turns problems into their printed lines, so that a test compares sheet, cell, severity and
// wording at once, in the order found.
std::vector<std::string> linesOf(const std::vector<check::Problem>& problems) {
    std::vector<std::string> lines;
    for (const check::Problem& p : problems) lines.push_back(check::problemLine(p));
    return lines;
}

// Saves both workbooks and checks them from disk, so what is judged includes what saving does to
// the cells. Only the name of Filled can be chosen, because the check treats an updated workbook
// differently by its name.
std::vector<std::string> checkSaved(const HyundaiConversion& conversion, const fs::path& folder,
                                    const std::string& filledName = "HMM_Filled.xls") {
    const OutputNames names{(folder / filledName).string(),
                            (folder / "HMM_CubicValues.xls").string()};
    saveOutputs(conversion.filled, conversion.cubicValues, names, {});
    return linesOf(check::checkFiles(names.filled, std::nullopt, kToday).problems);
}

void copyRow(NewWorkbook& book, std::size_t from, std::size_t to) {
    // Copies values only, no fills. An empty source cell is written as an empty text, or the old
    // value of the target row would stay and the two rows would differ.
    for (std::size_t c = 1; c <= kTemplateHeadings.size(); ++c)
        book.set(to, c, book.value(from, c).value_or(std::string()));
}

using Plant = std::function<void(NewWorkbook& filled, NewWorkbook& cubic)>;

// One cell of Filled or of CubicValues (row and column from 1) set to a
// number or a text; an empty text empties it.
Plant inFilled(std::size_t row, std::size_t col, double number) {
    return [=](NewWorkbook& f, NewWorkbook&) { f.setNumber(row, col, number); };
}
// The lambda runs long after this call returns, so it keeps its own string; a captured view would
// still point at the caller's characters.
Plant inFilled(std::size_t row, std::size_t col, std::string_view text) {
    return [=, value = std::string(text)](NewWorkbook& f, NewWorkbook&) {
        f.setText(row, col, value);
    };
}
Plant inCubicValues(std::size_t row, std::size_t col, double number) {
    return [=](NewWorkbook&, NewWorkbook& c) { c.setNumber(row, col, number); };
}
Plant inCubicValues(std::size_t row, std::size_t col, std::string_view text) {
    return [=, value = std::string(text)](NewWorkbook&, NewWorkbook& c) {
        c.setText(row, col, value);
    };
}
// Changes the fill alone and leaves the value, as a port the converter could not find keeps its
// text.
Plant filledCellFill(std::size_t row, std::size_t col, workbook::SolidFill fill) {
    return [=](NewWorkbook& f, NewWorkbook&) { f.setFill(row, col, fill); };
}

struct Planted {
    const char* name;
    Plant plant;
    // The exact lines expected, in order. An empty list means that the change is allowed and must
    // raise nothing.
    std::vector<std::string> expected;
};

const std::string kNotAContainer =
    " is not a container type the converters write (20GP, 40GP, 40HC, 20RE, 40RE, 20TK, 45HC, "
    "...)";
// Begins with the closing bracket because the entry that uses it ends with the opened one:
// "(2021-01-01" joined to "), not a date text". These three texts must stay above kPlanted, which
// copies them while it is being initialised.
const std::string kDayNumber =
    "), not a date text such as the Hyundai and OOCL conversions write; the import may read the "
    "number instead of the date";
const std::string kRowsApart = "; rate row n must belong to Filled row n + 1";

// Plants count rows and columns from 1, so inFilled(2, 19, ...) is S2. Many entries come in pairs
// on both sides of a limit. With a start of 2021-01-01, an expiry of 2022-01-01 is 365 days on and
// passes, while 2022-01-02 is 366 and gives the warning.
const Planted kPlanted[] = {
    {"PortName",
     inFilled(2, 1, "Wenzhou"),
     {"Filled!A2: error: Origin 'Wenzhou' is not a location code"}},
    {"PortNumber",
     inFilled(3, 2, 5),
     {"Filled!B3: error: Dest. is the number 5, not a location code"}},
    {"LowerCaseCode",
     inFilled(4, 1, "cnsha"),
     {"Filled!A4: error: Origin 'cnsha' is not a location code"}},
    {"EmptyDest", inFilled(3, 2, ""), {"Filled!B3: error: Dest. is empty"}},
    {"MarkedOrigin",
     filledCellFill(5, 1, kMarkerFill),
     {"Filled!A5: error: Origin 'KRPUS' is still marked red: the port was not found in the "
      "port-code table"}},
    {"OtherFillIsNoMark", filledCellFill(5, 1, workbook::SolidFill{0xFFFFFF00, 0xFFFFFF00}), {}},
    {"Mode", inFilled(2, 4, "Sea"), {"Filled!D2: error: Mode is 'Sea', the import takes 'SEA'"}},
    {"Currency",
     inFilled(6, 5, "EUR"),
     {"Filled!E6: error: Curr. is 'EUR', the import takes 'USD'"}},
    {"ContainerClass",
     inFilled(7, 8, ""),
     {"Filled!H7: error: Cont.Class is empty, the import takes 'N'"}},
    {"ServiceLevel",
     inFilled(8, 9, "STD "),
     {"Filled!I8: error: Srv.Lvl. is 'STD ', the import takes 'STD'"}},
    {"Container", inFilled(4, 7, "40XX"), {"Filled!G4: error: Cont/ULD '40XX'" + kNotAContainer}},
    {"ContainerOfAnotherConverter", inFilled(4, 7, "40RE"), {}},
    {"StartNotInForm",
     inFilled(2, 19, "01/01/2021"),
     {"Filled!S2: error: Start Date '01/01/2021' is not a date in the form YYYY-MM-DD or "
      "DD-MM-YYYY"}},
    {"StartInTheOoclForm", inFilled(2, 19, "01-01-2021"), {}},
    {"NoSuchDay",
     inFilled(2, 20, "2021-02-30"),
     {"Filled!T2: error: Expiry Date '2021-02-30' is not a real date"}},
    {"EmptyExpiry", inFilled(9, 20, ""), {"Filled!T9: error: Expiry Date is empty"}},
    {"StartAfterExpiry",
     inFilled(2, 19, "2021-02-15"),
     {"Filled!T2: error: Expiry Date 2021-01-31 is before Start Date 2021-02-15"}},
    {"ExpiryPast",
     inFilled(2, 20, "2021-01-14"),
     {"Filled!T2: warning: Expiry Date 2021-01-14 has passed (today is 2021-01-15)"}},
    {"ExpiryToday", inFilled(2, 20, "2021-01-15"), {}},
    {"OneDayRate",
     [](auto& f, auto&) {
         // Both dates have to move: the start alone would stay valid until the 31st, and the case
         // is about a start equal to its expiry, which is allowed.
         f.setText(2, 19, "2021-01-20");
         f.setText(2, 20, "2021-01-20");
     },
     {}},
    {"ValidOneYearExactly", inFilled(2, 20, "2022-01-01"), {}},
    {"ValidOverAYear",
     inFilled(2, 20, "2022-01-02"),
     {"Filled!T2: warning: Valid for 366 days, from 2021-01-01 to 2022-01-02: more than a year"}},
    {"DayNumber",
     inFilled(2, 19, 44197),
     {"Filled!S2: warning: Start Date is the day number 44197 (2021-01-01" + kDayNumber}},
    {"NumberThatIsNoDay",
     inFilled(2, 19, -3),
     {"Filled!S2: error: Start Date is the number -3, which is no date"}},
    {"SameLaneOtherRate",
     [](auto& f, auto&) { copyRow(f, 2, 5); },
     {"Filled!A5: error: Row 5 repeats the lane of row 2 (CNSGH to AUEC, 20Gp) with another "
      "rate: 900 here, 1000 there"}},
    {"SameLaneSameRate",
     [](auto& f, auto& c) {
         copyRow(f, 2, 5);
         // Filled row 5 now repeats the lane of row 2, but its rate, still 900, lies in
         // CubicValues row 4. Setting that to the 1000 of row 2 turns the error of the case above
         // into a warning.
         c.setNumber(4, 1, 1000);
     },
     {"Filled!A5: warning: Row 5 repeats the lane of row 2 (CNSGH to AUEC, 20Gp) with the same "
      "rate 1000"}},
    {"OtherContractIsOtherLane",
     [](auto& f, auto&) {
         copyRow(f, 2, 5);
         // The contract in column U is part of what makes a lane, so the copied row with another
         // contract is no repeat, though its rate differs.
         f.setText(5, 21, "HDMU2022");
     },
     {}},
    {"Gap",
     [](auto& f, auto&) {
         // Empties columns A to Y of one row in the middle. Rows 7 to 10 still hold data, so the
         // row is a gap and not the end of the sheet.
         for (std::size_t c = 1; c <= 25; ++c) f.set(6, c, std::string());
     },
     {"Filled!A6: error: Row 6 is empty, with data below it; the data rows must follow each "
      "other from row 2"}},
    {"GapAtRowTwo",
     [](auto& f, auto&) {
         // The same at the first data row, where a check that merely looked for the first filled
         // row would start at row 3 and miss it.
         for (std::size_t c = 1; c <= 25; ++c) f.set(2, c, std::string());
     },
     {"Filled!A2: error: Row 2 is empty, with data below it; the data rows must follow each "
      "other from row 2"}},
    {"BeyondColumnY",
     inFilled(3, 26, "note"),
     {"Filled!Z3: error: Cell beyond column Y holds 'note'; the import takes columns A to Y "
      "only"}},
    {"Heading",
     inFilled(1, 2, "Dest"),
     {"Filled!B1: error: Heading of column B is 'Dest', the import expects 'Dest.'"}},
    {"HeadingMissing",
     inFilled(1, 25, ""),
     {"Filled!Y1: error: Heading of column Y is empty, the import expects 'Origin P/C'"}},
    {"RateRowMore",
     inCubicValues(10, 1, 5),
     {"CubicValues: error: CubicValues has 10 rate rows and Filled 9 data rows" + kRowsApart}},
    {"RateRowLess",
     [](auto&, auto& c) {
         // Row 9 is the last rate row, so emptying it shortens the sheet to 8 rows. RateEmpty
         // empties a cell in row 3, with rates below it, and that is reported as an empty rate
         // instead of a missing row.
         for (std::size_t col = 1; col <= 5; ++col) c.set(9, col, std::string());
     },
     {"CubicValues: error: CubicValues has 8 rate rows and Filled 9 data rows" + kRowsApart}},
    {"RateZero",
     inCubicValues(1, 1, 0),
     {"CubicValues!A1: error: Rate 0 is not above zero (Filled row 2)"}},
    {"RateNegative",
     inCubicValues(7, 1, -950),
     {"CubicValues!A7: error: Rate -950 is not above zero (Filled row 8)"}},
    {"RateText",
     inCubicValues(2, 1, "ON REQUEST"),
     {"CubicValues!A2: warning: Rate 'ON REQUEST' is text: the import takes no text rate "
      "(Filled row 3)"}},
    {"RateEmpty", inCubicValues(3, 1, ""), {"CubicValues!A3: error: Rate is empty (Filled row 4)"}},
};

class PlantedProblem : public testing::TestWithParam<Planted> {};

// The ground for the planted cases: as the unchanged conversion raises nothing, whatever they
// report comes from the plant.
TEST(GoodConversion, IsCheckedClean) {
    test::TempFolder folder;
    EXPECT_EQ(checkSaved(goodConversion(), folder.path()), std::vector<std::string>{});
}

// Each case converts afresh, so no plant carries over to the next. The fault goes into the
// workbooks in memory, before they are saved.
TEST_P(PlantedProblem, IsTheOneProblemFound) {
    HyundaiConversion conversion = goodConversion();
    GetParam().plant(conversion.filled, conversion.cubicValues);
    test::TempFolder folder;
    EXPECT_EQ(checkSaved(conversion, folder.path()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Filled, PlantedProblem, testing::ValuesIn(kPlanted),
                         [](const auto& info) { return std::string(info.param.name); });

// The rate difference finder marks the origins of changed rates red.
TEST(UpdatedConversion, MarkedOriginIsAChangeNotAnUnresolvedPort) {
    HyundaiConversion conversion = goodConversion();
    conversion.filled.setFill(5, 1, kMarkerFill);
    // Both cells of the row are marked, and only the destination may be reported. Under the plain
    // name the same fill on the origin is an error, as the MarkedOrigin case shows.
    conversion.filled.setFill(5, 2, kMarkerFill);
    test::TempFolder folder;
    EXPECT_EQ(checkSaved(conversion, folder.path(), "HMM_Filled_updated.xls"),
              std::vector<std::string>{
                  "Filled!B5: error: Dest. 'AUEC' is still marked red: the port was not found in "
                  "the port-code table"});
}

TEST(CubicValuesBeside, IsFoundUnderTheMatchingOutputName) {
    test::TempFolder folder;
    // Creates the file and returns its path. One letter is content enough, because
    // cubicValuesBeside is asked about names and not about what the workbooks hold.
    const auto touch = [&](const char* name) {
        std::ofstream(folder.path() / name) << "x";
        return (folder.path() / name).string();
    };
    // The partner keeps what follows "_Filled", be it an ending or "_updated.March". With two
    // "_Filled" in a name the last one is replaced. The msc pair shows the other spelling,
    // "_Cubicval".
    const std::pair<const char*, const char*> cases[] = {
        {"HMM_Filled.xls", "HMM_CubicValues.xls"},
        {"msc_Filled.xlsx", "msc_Cubicval.xlsx"},
        {"HMM_Filled_updated.March", "HMM_CubicValues_updated.March"},
        {"a_Filled_b_Filled.xls", "a_Filled_b_CubicValues.xls"},
    };
    for (const auto& [filled, cubic] : cases)
        EXPECT_EQ(check::cubicValuesBeside(touch(filled)), touch(cubic)) << filled;
    // Two ways to have no partner: the name has "_Filled" but nothing lies beside it, or the name
    // has no "_Filled" to replace.
    EXPECT_EQ(check::cubicValuesBeside(touch("lonely_Filled.xls")), std::nullopt);
    EXPECT_EQ(check::cubicValuesBeside(touch("rates.xls")), std::nullopt);
}

}  // namespace
}  // namespace ratedesk
