#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "carriers/HsudLocations.h"
#include "template/PortCodes.h"
#include "tests/carriers/ExpectedBook.h"

namespace ratedesk {
namespace {

using test::T;
using workbook::CellValue;
using Entries = std::vector<CellValue>;

// Names as the first-comma form leaves them: untrimmed, case as stored.
PortCodeTable table(bool withEmptyName = false) {
    std::vector<CellValue> codes{T("Code"),  T("CNSHA"), T("CNNGB"), T("CNSHX"), T("AUSYD"),
                                 T("AUMEL"), T("KRPUS"), 4711.0,     T("")};
    std::vector<CellValue> names{T("Port Name"), T("Shanghai"),   T("Ningbo"),
                                 T("Shanghai"),  T("Sydney"),     T("Melbourne"),
                                 T(" Busan"),    T("Numberport"), T("Nocode")};
    if (withEmptyName) {
        codes.push_back(T("BLANK"));
        names.push_back(T(""));
    }
    return PortCodeTable(std::move(codes), std::move(names));
}

TEST(HsudLocations, WalkRulesAndLookups) {
    struct Case {
        const char* location;
        Entries entries;
        bool failed;
    };
    const Case cases[] = {
        // "(" takes the name before it and ends the walk
        {"Shanghai(", {T("CNSHA")}, false},
        {"Sydney, Melbourne (AU)", {T("AUSYD"), T("AUMEL")}, false},
        {"Shanghai (CN) (", {T("CNSHA")}, false},  // cut at the first "("
        {"Shanghai(Ningbo, Xyz(", {T("CNSHA")}, false},
        // "," takes a name; what follows the last one is dropped without "("
        {"Sydney, Melbourne", {T("AUSYD")}, false},
        {"Sydney,", {T("AUSYD")}, false},
        {"Sydney", {}, false},
        {"", {}, false},
        {"Shanghai, Ningbo(", {T("CNSHA"), T("CNNGB")}, false},
        {"  Shanghai  ,\tNingbo\xC2\xA0(", {T("CNSHA"), T("CNNGB")}, false},  // trimmed
        // ":" discards the name so far, and is itself dropped
        {"CN: Shanghai(", {T("CNSHA")}, false},
        {"CN:AU: Sydney, Melbourne(", {T("AUSYD"), T("AUMEL")}, false},
        {"Shang:hai(", {T("Shang:hai(")}, true},  // "hai" is looked up, and misses
        // topmost row wins; codes as read
        {"Shanghai,", {T("CNSHA")}, false},
        {"Numberport(", {4711.0}, false},
        {"Nocode(", {T("")}, false},
        {"Port Name(", {T("Code")}, false},  // a heading row is an ordinary entry
        // exact comparison: no case folding, the table's blanks stay
        {"SHANGHAI(", {T("SHANGHAI(")}, true},
        {"Busan(", {T("Busan(")}, true},
        // the first miss: codes so far, then the whole text; later names unread
        {"Shanghai, Xyz(", {T("CNSHA"), T("Shanghai, Xyz(")}, true},
        {"Shanghai, Xyz, Ningbo(", {T("CNSHA"), T("Shanghai, Xyz, Ningbo(")}, true},
        {"Xyz, Shanghai(", {T("Xyz, Shanghai(")}, true},
        {"Adelaide, Fremantle (AU)", {T("Adelaide, Fremantle (AU)")}, true},
        // empty names are looked up as empty text
        {"(", {T("(")}, true},
        {"Shanghai,,Ningbo(", {T("CNSHA"), T("Shanghai,,Ningbo(")}, true},
        {", Sydney", {T(", Sydney")}, true},
    };
    const PortCodeTable ports = table();
    for (const Case& c : cases) {
        const LocationResult result = destinationMap(ports, c.location);
        EXPECT_EQ(result.entries, c.entries) << "\"" << c.location << "\"";
        EXPECT_EQ(result.failed, c.failed) << "\"" << c.location << "\"";
    }
}

TEST(HsudLocations, AnEmptyNameInTheTableResolvesEmptyNames) {
    const PortCodeTable ports = table(/*withEmptyName=*/true);
    EXPECT_EQ(destinationMap(ports, "(").entries, Entries{T("BLANK")});
    EXPECT_FALSE(destinationMap(ports, "(").failed);
    EXPECT_EQ(destinationMap(ports, "Shanghai,,Ningbo(").entries,
              (Entries{T("CNSHA"), T("BLANK"), T("CNNGB")}));
}

TEST(HsudLocations, AnEmptyTableMissesEveryName) {
    const PortCodeTable empty;
    EXPECT_EQ(destinationMap(empty, "Shanghai(").entries, Entries{T("Shanghai(")});
    EXPECT_TRUE(destinationMap(empty, "Shanghai(").failed);
    EXPECT_TRUE(destinationMap(empty, "Sydney").entries.empty());
}

}  // namespace
}  // namespace ratedesk
