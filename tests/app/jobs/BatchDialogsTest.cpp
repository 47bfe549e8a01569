// One sheet's dialogs in a batch: the sheet answers the file dialog once,
// warnings are kept for the summary, nothing else is shown or asked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/jobs/BatchDialogs.h"
#include "dialogs/SourceDialogs.h"

namespace ratedesk {
namespace {

TEST(BatchDialogs, TheSheetAnswersTheFileDialogOnceThenItIsCancelled) {
    SheetDialogs dialogs("in/HSUD.xlsx", WorkProgress::none());
    const auto owner = dialogs.makeOwnerWindow(OwnerPlacement::Centred);
    const FileRequest request = excelFileRequest("Select HSUD Excel Sheet", ExcelFilters::Xls);
    EXPECT_EQ(owner->askOpenFile(request), "in/HSUD.xlsx");
    EXPECT_EQ(owner->askOpenFile(request), "") << "a second dialog is cancelled";
    EXPECT_FALSE(owner->offerChoice("Rate changes", "Done", "Show report"));
    EXPECT_FALSE(dialogs.openInBrowser("page.html"));
}

TEST(BatchDialogs, WarningsAreKeptWithTheirDetailsAndOtherBoxesDropped) {
    SheetDialogs dialogs("a.xlsx", WorkProgress::none());
    const auto owner = dialogs.makeOwnerWindow(OwnerPlacement::NotCentred);
    owner->showBox(BoxKind::Information, "Process Status", "Process Completed");
    owner->showDetailedBox(BoxKind::Warning, "Warning", "2 POD mismatches", "Wenzhou\nNingbo");
    owner->showDetailedBox(BoxKind::Error, "Error", "Invalid Excel File", "no POL label");
    dialogs.showBox(BoxKind::Warning, "Import Check", "3 rows would be refused by the import");
    dialogs.showDetailedBox(BoxKind::Information, "Done", "Saved", "a_Filled.xls");
    dialogs.showProgress("Converting a.xlsx\u2026");
    EXPECT_EQ(dialogs.warnings(),
              (std::vector<std::string>{"Warning: 2 POD mismatches (Wenzhou\nNingbo)",
                                        "Import Check: 3 rows would be refused by the import"}));
}

TEST(BatchDialogs, TheWorkReportsToTheBatchsStops) {
    class Stops : public WorkProgress {
        void advance(long long, long long, std::string_view) override {}
        void checkStop() override {}
    };
    Stops stops;
    SheetDialogs dialogs("a.xlsx", stops);
    EXPECT_EQ(&dialogs.progress(), &stops);
}

}  // namespace
}  // namespace ratedesk
