// The job records: every layout's fields and types, and where they go.
#include <gtest/gtest.h>

#include <vector>

#include "app/jobs/JobRecords.h"

namespace ratedesk {
namespace {

using nlohmann::json;

// Checks the JSON that the job record builders return, and the path under which a login record is
// stored. Each builder gets fixed arguments, and its result is compared with a JSON text that
// spells out every member. The comparison ignores the difference between integers and
// floating-point numbers, so separate checks on number types follow it.
TEST(RecordPath, IsPrefixMachineIdAndSlash) {
    EXPECT_EQ(recordPath(loginPathPrefix, "0xabcd"), "Login_Details/0xabcd/");
}

TEST(JobRecords, EveryLayoutHasItsExactFieldsAndTypes) {
    using workbook::CellValue;
    struct Case {
        const char* what;
        json record;
        const char* expected;
    };
    // Updates are numbered from "1" in the order of this list. The second entry has text as its
    // old rate, which must stay text beside a numeric new rate.
    const std::vector<RateDifferenceEntry> differences{
        {CellValue("CNSHA"), CellValue("AUEC"), CellValue("40Gp"), CellValue(1000.0),
         CellValue(1100.0)},
        {CellValue("KRPUS"), CellValue("AUEC"), CellValue("20Gp"), CellValue("TBA"),
         CellValue(950.5)},
    };
    // Some values are derived. The rate difference key is the file name up to its first dot, so
    // "old rates.final.xls" gives "old rates". Rate feeding reports 3 more than its argument, so
    // 10 becomes 13. The Hyundai key is what follows the last backslash, so the dot in "in.d" does
    // no harm. Trailing spaces, as in "File Name ", are part of the member names.
    const Case cases[] = {
        {"login", loginRecord("2021-03-04 09:15:02", "desk@example.com "),
         R"({"login_time": "2021-03-04 09:15:02", "User": "desk@example.com "})"},
        {"OOCL/HSUD", mismatchSuccessRecord("S", "E", "OOCL rates", 120, 3, 0),
         R"({"Status": "Success", "Process Started at": "S", "Process Ended at": "E",
             "File Name ": "OOCL rates", "Number Of Lines Processed": 120,
             "Location mismatches": {"Port Of Loading": 3, "Port Of Destination": 0}})"},
        {"HAPAG", hapagSuccessRecord("S", "E", "hapag", 7),
         R"({"Status": "Success", "Process Started at": "S", "Process Ended at": "E",
             "File Name ": "hapag", "Number Of Lines Processed": 7})"},
        {"rate difference",
         rateDifferenceSuccessRecord("S", "E", "old rates.final.xls", differences),
         R"({"old rates": {"Start": "S", "End": "E", "Status": "Successfull", "Updates": {
             "1": {"Origin": "CNSHA", "Destination": "AUEC", "Cubic_Value": "40Gp",
                   "Old_Rate": 1000.0, "New_Rate": 1100.0},
             "2": {"Origin": "KRPUS", "Destination": "AUEC", "Cubic_Value": "20Gp",
                   "Old_Rate": "TBA", "New_Rate": 950.5}}}})"},
        {"rate difference, nothing changed", rateDifferenceSuccessRecord("S", "E", "old.xls", {}),
         R"({"old": {"Start": "S", "End": "E", "Status": "Successfull", "Updates": {}}})"},
        {"rate feeding", rateFeedingSuccessRecord("S", "E", 10),
         R"({"Status": "Successfull", "Start": "S", "End": "E", "Lines processed": 13})"},
        {"Hyundai keyed by the last component",
         hyundaiSuccessRecord("S", "E", 2.5, "C:\\in.d\\HMM", 9),
         R"({"HMM": {"Status": "Success", "Process Started at": "S", "Process Ended at": "E",
             "Execution Time ": 2.5, "Number Of Lines": 9}})"},
    };
    // Both sides are compared as parsed JSON, so spacing and member order do not matter, but a
    // missing or extra member fails.
    for (const Case& c : cases) EXPECT_EQ(c.record, json::parse(c.expected)) << c.what;

    // Counts are integers; a whole elapsed time is still a number.
    EXPECT_TRUE(
        mismatchSuccessRecord("S", "E", "f", 1, 2, 3)["Location mismatches"]["Port Of Loading"]
            .is_number_integer());
    EXPECT_TRUE(rateFeedingSuccessRecord("S", "E", 0)["Lines processed"].is_number_integer());
    // dump shows the stored type: a floating-point 3 prints as "3.0", an integer as "3". The file
    // name "x" has no backslash and is the key as it stands.
    EXPECT_EQ(hyundaiSuccessRecord("S", "E", 3.0, "x", 1)["x"]["Execution Time "].dump(), "3.0");
    EXPECT_TRUE(
        rateDifferenceSuccessRecord("S", "E", "o", differences)["o"]["Updates"]["2"]["Old_Rate"]
            .is_string());
}

}  // namespace
}  // namespace ratedesk
