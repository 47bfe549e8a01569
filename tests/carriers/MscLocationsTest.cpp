// valueSeparator, getPortCode and the marking of unresolved ports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "carriers/MscLocations.h"
#include "tests/carriers/ExpectedBook.h"

namespace ratedesk {
namespace {

using test::T;
using workbook::CellValue;
using Values = std::vector<std::string>;

// Order and duplicates are kept, and each case gives at least one value, even for empty text.
TEST(MscLocations, ValueSeparatorCases) {
    // The comma's position is judged before trimming. In ",Busan" it stands at index 0 and the
    // text stays whole, but in " ,Busan" it stands at index 1, so the text is split and the blank
    // first part dropped. Once split, each part is cut at its first "(", whether or not a ")"
    // follows: "Busan (KR) x" gives "Busan".
    const std::pair<const char*, Values> cases[] = {
        {"Busan", {"Busan"}},
        {"  Busan  ", {"Busan"}},
        // Without a comma the text is not cut at "(".
        {"Shanghai (CN)", {"Shanghai (CN)"}},
        {"", {""}},
        {"   ", {""}},
        // A leading comma keeps the whole text, trimmed.
        {",Busan", {",Busan"}},
        {" ,Busan", {"Busan"}},
        {",", {","}},
        {"Busan, Ningbo", {"Busan", "Ningbo"}},
        {"20DV, 40DV, 40HC", {"20DV", "40DV", "40HC"}},
        {"Shanghai (CN), Ningbo", {"Shanghai", "Ningbo"}},
        {"Busan (KR) x, Ningbo (CN", {"Busan", "Ningbo"}},
        // A part that begins with "(" gives an empty value.
        {"Busan,(KR)", {"Busan", ""}},
        {"Busan, (KR)", {"Busan", ""}},
        // Empty parts give nothing, whatever stood before them.
        {"Busan,,Ningbo", {"Busan", "Ningbo"}},
        {"Busan (KR),,Ningbo", {"Busan", "Ningbo"}},
        {"Busan, ,Ningbo", {"Busan", "Ningbo"}},
        {"Busan,", {"Busan"}},
        {"45HC, ", {"45HC"}},
        {"Busan,Busan", {"Busan", "Busan"}},
    };
    for (const auto& [text, values] : cases) {
        // The quotes make leading and trailing blanks visible in a failure message.
        SCOPED_TRACE(std::string("'") + text + "'");
        EXPECT_EQ(valueSeparator(text), values);
    }
}

TEST(MscLocations, PortCodesOrTheNameMarkedAsHavingNone) {
    // Codes and names are paired by position. "Busan" appears twice so that the first match,
    // KRPUS, can be told from the second.
    const PortCodeTable table({T("Code"), T("KRPUS"), T("KRXXX"), T("CNNGB"), T(""), T("XXEMP")},
                              {T("Name"), T("Busan"), T("Busan"), T("Ningbo"), T("Blank"), T("")});
    // Names match exactly, including case and blanks, and the marker brings its own blank, so
    // "Ningbo " ends up with two. A name found with an empty code, as "Blank" is, returns that
    // empty code unmarked. The empty name is looked up like the others and finds XXEMP.
    EXPECT_EQ(getPortCode(table, Values{"Busan", "busan", "Ningbo ", "", "Jebel Ali", "Blank"}),
              (Values{"KRPUS", "busan (NO CODE)", "Ningbo  (NO CODE)", "XXEMP",
                      "Jebel Ali (NO CODE)", ""}));
    EXPECT_EQ(getPortCode(table, Values{}), Values{});
}

TEST(MscLocations, NumericCodeFails) {
    // Built outside the try block: a numeric code may sit in the table and fails only when a
    // lookup reaches it.
    const PortCodeTable table({4711.0}, {T("Busan")});
    try {
        getPortCode(table, Values{"Busan"});
        FAIL() << "no failure";
    } catch (const NumericPortCodeError& e) {
        // Only the number and the quoted name are required, so the rest of the message may change.
        EXPECT_NE(std::string(e.what()).find("4711.0"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("\"Busan\""), std::string::npos) << e.what();
    }
}

// Takes the texts getPortCode produces. The marker is removed without the blank before it, so
// "Jebel Ali " keeps one. It counts only from index 1 on: " (NO CODE)", the result for an unlisted
// empty name, becomes a marked blank, while "(NO CODE)" at index 0 stays as plain text.
TEST(MscLocations, MarkerAfterTheFirstCharacterIsRemovedAndMarked) {
    const std::pair<const char*, PortCell> cases[] = {
        {"KRPUS", {"KRPUS", false}},         {"Jebel Ali (NO CODE)", {"Jebel Ali ", true}},
        {" (NO CODE)", {" ", true}},         {"X(NO CODE)", {"X", true}},
        {"(NO CODE)", {"(NO CODE)", false}}, {"", {"", false}},
    };
    for (const auto& [resolved, cell] : cases) {
        SCOPED_TRACE(resolved);
        EXPECT_EQ(portCell(resolved), cell);
    }
}

}  // namespace
}  // namespace ratedesk
