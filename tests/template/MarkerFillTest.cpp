// The marker fill as a converter gives it to an unresolved port, read back by
// openpyxl from the saved output workbooks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "output/Saving.h"
#include "template/OutputNames.h"
#include "template/RateTemplate.h"
#include "tests/support/OpenpyxlView.h"
#include "tests/support/TempFolder.h"

namespace ratedesk {
namespace {

using nlohmann::json;

TEST(MarkerFill, IsSolidOpaqueRedInBothSavedOutputs) {
    const test::TempFolder folder;
    workbook::NewWorkbook filled = makeFilledWorkbook();
    workbook::NewWorkbook cubicValues;
    filled.setText(2, filled::kOrigin, "Port Nowhere");
    filled.setFill(2, filled::kOrigin, kMarkerFill);
    cubicValues.setText(1, 3, "Port Nowhere");
    cubicValues.setFill(1, 3, kMarkerFill);
    const OutputNames names = converterOutputNames((folder.path() / "rates.xlsx").string());
    saveOutputs(filled, cubicValues, names, {});

    // The outputs are saved; another reader checks their fills.
    RATEDESK_NEEDS_LINUX_TOOLS();
    const json marked = {"Port Nowhere", "FFFF0000", "FFFF0000", "solid"};
    const json filledView = test::openpyxlView(names.filled);
    EXPECT_EQ(filledView["A2"], marked);
    EXPECT_EQ(filledView["A1"][3], nullptr) << "the headings carry no fill";
    EXPECT_EQ(test::openpyxlView(names.cubicValues)["C1"], marked);
}

}  // namespace
}  // namespace ratedesk
