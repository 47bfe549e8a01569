/*
 * Checks that a newly made filled workbook holds the heading row and nothing below it, comparing
 * cell by cell with a list kept in the test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "template/RateTemplate.h"

namespace ratedesk {
namespace {

TEST(RateTemplate, FilledWorkbookHoldsTheHeadingsInRowOne) {
    // Written out again on purpose: the rate import reads these names, so a
    // slip in the template's own list must show here.
    const std::vector<std::string> headings{"Origin",     "Dest.",       "Via",
                                            "Mode",       "Curr.",       "Carrier Organisation",
                                            "Cont/ULD",   "Cont.Class",  "Srv.Lvl.",
                                            "Car.Lvl.",   "Comm.Code",   "Ctrl.Cus.",
                                            "Consignor",  "Consignee",   "Units",
                                            "T/Time",     "Freq.",       "Freq.Unit",
                                            "Start Date", "Expiry Date", "Contract Number",
                                            "Dest.P/C",   "Cross-Trade", "Is Pub.",
                                            "Origin P/C"};
    const auto filled = makeFilledWorkbook();
    // Columns count from 1 and the list from 0: column 1 is compared with headings[0], "Origin".
    // There are 25 headings, so column 26 expects nullopt and would show a heading too many.
    for (std::size_t col = 1; col <= 26; ++col) {
        const auto expected = col <= headings.size()
                                  ? std::optional<workbook::CellValue>(headings[col - 1])
                                  : std::nullopt;
        EXPECT_EQ(filled.value(1, col), expected) << col;
        EXPECT_EQ(filled.fill(1, col), std::nullopt);
    }
    // Row 1 being the last one means that no data row exists yet.
    EXPECT_EQ(filled.lastRow(), 1u);
}

}  // namespace
}  // namespace ratedesk
