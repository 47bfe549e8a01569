// locationOut and the HAPAG conversion's failures, on sheets built in memory.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "carriers/HapagConverter.h"
#include "carriers/HapagLocations.h"
#include "template/ConversionError.h"
#include "tests/carriers/CellSheets.h"
#include "tests/carriers/ExpectedBook.h"
#include "workbook/WorkbookError.h"

namespace ratedesk {
namespace {

using test::sheetOf;
using test::T;
using workbook::CellValue;

// Names in their first-comma form, as the loader gives them.
PortCodeTable portTable() {
    return PortCodeTable(
        {T("Code"), T("KRPUS"), T("CNNGB"), T("CNSHA"), T("CNTAO"), 4711.0},
        {T("Name"), T("Busan"), T("Ningbo"), T("Shanghai"), T("Qingdao "), T("Tokyo")});
}

struct LocationCase {
    const char* text;
    std::vector<CellValue> out;
    std::vector<bool> errors;
};

TEST(HapagLocations, PlacesNamesAndLookups) {
    const LocationCase cases[] = {
        {"", {}, {}},
        {"Busan", {T("KRPUS")}, {false}},
        {"Busan;Ningbo", {T("KRPUS"), T("CNNGB")}, {false, false}},
        // The last-character rule keeps the blank after ";".
        {"Busan; Ningbo", {T("KRPUS"), T(" Ningbo")}, {false, true}},
        {"Busan;Ningbo;", {T("KRPUS"), T("CNNGB")}, {false, false}},
        {";Busan", {T("KRPUS")}, {false}},
        {";", {}, {}},
        {";;", {}, {}},
        {"Busan;Busan", {T("KRPUS"), T("KRPUS")}, {false, false}},
        {"  ;Busan", {T("  "), T("KRPUS")}, {true, false}},
        // "(" and "," cut, and trim blanks at both ends.
        {"Busan (KR); Ningbo (CN)", {T("KRPUS"), T("CNNGB")}, {false, false}},
        {" Busan , Korea", {T("KRPUS")}, {false}},
        {"Busan,Korea(KR)", {T("KRPUS")}, {false}},
        {"Busan(KR),Korea", {T("KRPUS")}, {false}},
        {"Busan (", {T("KRPUS")}, {false}},
        {"Qingdao , China", {T("Qingdao")}, {true}},
        {"(KR)", {T("")}, {true}},
        // A last comma with none before it stays; without either the place is whole.
        {"Busan,", {T("Busan,")}, {true}},
        {",", {T(",")}, {true}},
        {" Busan ", {T(" Busan ")}, {true}},
        {"B", {T("B")}, {true}},
        // Exact, case-sensitive; a code held as a number stays a number.
        {"busan", {T("busan")}, {true}},
        {"Tokyo", {4711.0}, {false}},
    };
    const PortCodeTable table = portTable();
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        const PortsOfLoading ports = locationOut(table, c.text);
        EXPECT_EQ(ports.out, c.out);
        EXPECT_EQ(ports.errors, c.errors);
    }
}

// Rows with an empty name in the table: the first one answers an empty name.
TEST(HapagLocations, EmptyNameMatchesTheFirstBlankRow) {
    const PortCodeTable table({T("KRPUS"), T(""), T("XXEMP")}, {T("Busan"), T(""), T("")});
    const PortsOfLoading ports = locationOut(table, "(KR);Busan");
    EXPECT_EQ(ports.out, (std::vector<CellValue>{T(""), T("KRPUS")}));
    EXPECT_EQ(ports.errors, (std::vector<bool>{false, false}));
}

struct FailureCase {
    const char* what;
    test::SheetCells cells;
    const char* cause;  // part of what()
};

TEST(HapagConversion, FailuresNameTheirCause) {
    const FailureCase cases[] = {
        {"no heading", {{"A1", T("Area from")}, {"J2", T("CNSHA")}}, "\"Area From\""},
        {"heading as a number", {{"A1", 1.0}}, "\"Area From\""},
        {"column J beyond the sheet", {{"A1", T("Area From")}, {"B2", T("x")}}, "J2"},
        {"column M beyond the sheet", {{"A1", T("Area From")}, {"J2", T("CNSHA")}}, "M2"},
        {"a number for the places",
         {{"A1", T("Area From")}, {"I2", 42.0}, {"J2", T("N/A")}, {"AS2", T("")}},
         "I2"},
        {"rates beyond the sheet",
         {{"A1", T("Area From")}, {"J2", T("CNSHA")}, {"M2", T("AUMEL")}, {"AB2", 1.0}},
         "AI2"},
        {"dates beyond the sheet",
         {{"A1", T("Area From")}, {"J2", T("CNSHA")}, {"M2", T("AUMEL")}, {"AI2", 1.0}},
         "AR2"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        const workbook::Sheet sheet = sheetOf(c.cells);
        try {
            convertHapag(sheet, portTable());
            ADD_FAILURE() << "no failure";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("\"Rates\""), std::string::npos) << e.what();
        }
    }
}

// Rates are read only for a port of loading, dates only for an emitted row.
TEST(HapagConversion, LinesWithoutPortsOrRatesReadNoFurther) {
    const workbook::Sheet sheet = sheetOf({{"A1", T("Area From")},
                                           {"I2", T(";")},
                                           {"J2", T("N/A")},
                                           {"M2", T("AUMEL")},
                                           {"J3", T("CNSHA")},
                                           {"AI3", T("")}});
    const HapagConversion out = convertHapag(sheet, portTable());
    EXPECT_EQ(out.lineCount, 2);
    EXPECT_EQ(out.rowsEmitted, 0u);
    EXPECT_EQ(out.filled.lastRow(), 1u);
    EXPECT_EQ(out.cubicValues.lastRow(), 0u);
}

// Column I is read only where column J is exactly "N/A": elsewhere a number
// there is no failure, and column J stands unchanged, unmarked.
TEST(HapagConversion, ColumnIIsReadOnlyBehindNA) {
    for (const char* code : {"CNSHA", "n/a", "N/A ", "#N/A"}) {
        SCOPED_TRACE(code);
        const workbook::Sheet sheet = sheetOf({{"A1", T("Area From")},
                                               {"I2", 42.0},
                                               {"J2", T(code)},
                                               {"M2", T("AUMEL")},
                                               {"X2", 100.0},
                                               {"AS2", T("")}});
        const HapagConversion out = convertHapag(sheet, portTable());
        EXPECT_EQ(out.rowsEmitted, 1u);
        EXPECT_EQ(out.filled.value(2, 1), std::optional<CellValue>(T(code)));
        EXPECT_EQ(out.filled.fill(2, 1), std::nullopt);
        EXPECT_EQ(out.polMismatches, 0);
    }
}

TEST(HapagConversion, HeadingOnTheLastRowGivesNoLines) {
    const workbook::Sheet sheet =
        sheetOf({{"J1", T("CNSHA")}, {"A2", T("x")}, {"A3", T("Area From")}});
    const HapagConversion out = convertHapag(sheet, portTable());
    EXPECT_EQ(out.headingRow, 2u);
    EXPECT_EQ(out.lineCount, 0);
    EXPECT_EQ(out.filled.lastRow(), 1u);
    EXPECT_EQ(out.cubicValues.lastRow(), 0u);
}

}  // namespace
}  // namespace ratedesk
