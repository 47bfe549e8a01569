/*
 * Checks how port names are matched to codes, with tables loaded from fixture workbooks and one
 * built in memory. The parameterized cases pin the lookup rules for both name forms against one
 * workbook, and the single tests cover entry order, number cells, an empty sheet and files that
 * cannot be read. The last test compares lookup with a plain scan over many repeated names.
 * Throughout, a miss is nullopt, which differs from a found entry whose code is empty text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "template/PortCodes.h"
#include "tests/support/WorkingDirectory.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using workbook::CellValue;

const fs::path kPorts = fs::path(RATEDESK_FIXTURES_DIR) / "ports";

// Goes through std::string so that the expected value holds the text alternative, as a text cell
// does.
CellValue text(const char* t) { return CellValue(std::string(t)); }

struct LookupCase {
    const char* name;
    PortNameForm form;
    const char* query;
    std::optional<CellValue> code;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages
// instead of raw bytes.
void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

class PortLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(PortLookup, FindsTheTopmostExactName) {
    const LookupCase& c = GetParam();
    const PortCodeTable table = loadPortCodeTable(kPorts / "port_codes_rules.xlsx", c.form);
    EXPECT_EQ(table.lookup(c.query), c.code);
}

const auto whole = PortNameForm::WholeText;
const auto comma = PortNameForm::FirstComma;

// Both forms read the same workbook, so a pair of cases shows the difference: the cell
// "SYDNEY,NSW" answers to its full text in the whole form and to "SYDNEY" in the comma form. The
// lambda makes each case's name part of the test's name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, PortLookup,
    testing::Values(
        LookupCase{"HeadingRowIsAnEntry", whole, "Name", text("Code")},
        LookupCase{"UpperRowWinsOverAnEqualName", whole, "SHANGHAI", text("CNSHA")},
        LookupCase{"NoTrimmingOfTheQuery", whole, " SHANGHAI", std::nullopt},
        LookupCase{"NoPrefixMatch", whole, "SHANG", std::nullopt},
        LookupCase{"WholeTextKeepsCommas", whole, "SYDNEY,NSW", text("AUSYD")},
        LookupCase{"WholeTextDoesNotCutAtTheComma", whole, "SYDNEY", std::nullopt},
        LookupCase{"FirstCommaCutsAtTheFirstComma", comma, "SYDNEY", text("AUSYD")},
        LookupCase{"FirstCommaKeepsTheSpacesBeforeIt", comma, "MELBOURNE ", text("AUMEL")},
        LookupCase{"FirstCommaTrimsNothing", comma, "MELBOURNE", std::nullopt},
        LookupCase{"CaseCounts", whole, "AUCKLAND", std::nullopt},
        LookupCase{"SameCaseMatches", comma, "Auckland", text("NZAKL")},
        LookupCase{"ANumericCodeStaysANumber", whole, "NUMERIC CODE", CellValue(4711.0)},
        LookupCase{"AnEmptyCodeIsEmptyText", whole, "NO CODE", text("")},
        LookupCase{"EmptyQueryFindsTheBlankRow", whole, "", text("")},
        LookupCase{"LeadingCommaGivesAnEmptyNameBelowTheBlankRow", comma, "", text("")},
        LookupCase{"OtherSheetsAreNotRead", whole, "OTHER SHEET", std::nullopt}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST(PortCodeTable, EveryRowIsAnEntryInRowOrder) {
    const PortCodeTable table =
        loadPortCodeTable(kPorts / "port_codes_rules.xlsx", PortNameForm::FirstComma);
    // The heading and the blank row count among the ten. Indexes start at 0, so the blank row at 5
    // stands above the empty name at 8 and answers an empty query first.
    ASSERT_EQ(table.size(), 10u);
    EXPECT_EQ(table.codes()[5], text(""));  // the blank row
    EXPECT_EQ(table.names()[3], text("MELBOURNE "));
    EXPECT_EQ(table.names()[8], text(""));
}

// The whole form accepts the number cell but does not match it with the text "1234", and the other
// rows still answer. The comma form refuses the table, naming the cell and writing the number as
// 1234.0.
TEST(PortCodeTable, ANumberInColumnEOnlyFailsTheFirstCommaForm) {
    const fs::path file = kPorts / "port_codes_number_name.xlsx";
    const PortCodeTable whole = loadPortCodeTable(file, PortNameForm::WholeText);
    EXPECT_EQ(whole.lookup("1234"), std::nullopt);
    EXPECT_EQ(whole.lookup("SHANGHAI"), text("CNSHA"));
    try {
        getPortSheetValue(file);
        FAIL() << "loaded a first-comma table with a number in column E";
    } catch (const PortTableError& e) {
        EXPECT_STREQ(e.what(),
                     "port_codes.xlsx: cell E2: expected a port name, found the number 1234.0");
    }
}

TEST(PortCodeTable, AnEmptySheetMissesEverything) {
    const PortCodeTable table =
        loadPortCodeTable(kPorts / "port_codes_empty_sheet.xlsx", PortNameForm::WholeText);
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.lookup(""), std::nullopt);
}

TEST(PortCodeTable, AMissingOrUnreadableFileIsAPortTableError) {
    const fs::path folder = fs::path(testing::TempDir()) / "ports-unreadable";
    fs::create_directories(folder);
    std::ofstream(folder / "port_codes.xlsx") << "not a workbook";
    // One file exists but is no workbook, the other does not exist; callers get the same exception
    // type for both.
    for (const fs::path& file : {folder / "port_codes.xlsx", folder / "missing.xlsx"}) {
        SCOPED_TRACE(file.string());
        EXPECT_THROW(loadPortCodeTable(file, PortNameForm::WholeText), PortTableError);
    }
    {
        // Read from the working folder, as the tools do: the folder is named.
        const test::WorkingDirectory cwd(folder);
        try {
            loadPortCodeTable("absent.xlsx", PortNameForm::WholeText);
            // Unlike FAIL, this does not return from the test, so the folder is still removed at
            // the end.
            ADD_FAILURE() << "read a missing table";
        } catch (const PortTableError& e) {
            // Only the beginning of the message is compared, up to the colon; the reason after it
            // is left open.
            EXPECT_NE(std::string(e.what()).find("the port-code table absent.xlsx cannot be read "
                                                 "(looked in the folder " +
                                                 fs::absolute(folder).string() + "): "),
                      std::string::npos)
                << e.what();
        }
    }
    fs::remove_all(folder);
}

// The index must answer as the scan from the top would, whatever the order
// and repetition of names.
TEST(PortCodeTable, IndexAgreesWithATopDownScan) {
    // The fixed seed gives the same table on every run. With 2000 rows drawn from 300 values, a
    // name comes up about seven times on average, so the topmost one matters.
    std::mt19937 random(7);
    std::vector<CellValue> codes, names;
    for (int i = 0; i < 2000; ++i) {
        codes.emplace_back(std::in_place_type<std::string>, "C" + std::to_string(i));
        // A draw of 0 gives a number cell instead of a text, so the name "N0" never occurs.
        const int n = static_cast<int>(random() % 300);
        if (n == 0)
            names.emplace_back(std::in_place_type<double>, i);
        else
            names.emplace_back(std::in_place_type<std::string>, "N" + std::to_string(n));
    }
    const PortCodeTable table(codes, names);
    // N0 and N300 to N309 are in no row, so misses are compared as well as hits.
    for (int n = 0; n < 310; ++n) {
        const std::string query = "N" + std::to_string(n);
        std::optional<CellValue> scanned;
        // Stops at the first equal text, which is the topmost row; number cells are passed over.
        for (std::size_t i = 0; i < names.size() && !scanned; ++i)
            if (const auto* name = std::get_if<std::string>(&names[i]); name && *name == query)
                scanned = codes[i];
        EXPECT_EQ(table.lookup(query), scanned) << query;
    }
}

}  // namespace
}  // namespace ratedesk
