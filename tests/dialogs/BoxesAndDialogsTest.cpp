/*
 * Holds the warning, completion and failure boxes and the file requests to their exact texts. The
 * boxes are shown on an owner window made by ScriptedDialogs, which records them; the tests then
 * read its transcript or its list of boxes. Unresolved texts are first gathered and counted in an
 * UnresolvedTexts, whose list becomes the details of the mismatch warning. The source dialogs are
 * checked as request values, without opening one.
 */
#include <gtest/gtest.h>

#include "dialogs/Boxes.h"
#include "dialogs/SourceDialogs.h"
#include "tests/support/ScriptedDialogs.h"

namespace ratedesk {
namespace {

TEST(MismatchWarning, TextFollowsTheCountsAboveZero) {
    EXPECT_EQ(mismatchWarningText(3, 2), "3 POD mismatches and 2 POL mismatches found");
    EXPECT_EQ(mismatchWarningText(3, 0), "3 POD mismatches found");
    EXPECT_EQ(mismatchWarningText(0, 12), "12 POL mismatches found");
    // Two zero counts give no text at all, which is not the same as an empty one.
    EXPECT_EQ(mismatchWarningText(0, 0), std::nullopt);
}

TEST(MismatchWarning, IsShownOnlyWhenSomethingStayedUnresolved) {
    test::ScriptedDialogs dialogs;
    const auto owner = dialogs.makeOwnerWindow(OwnerPlacement::Centred);
    showMismatchWarning(*owner, 0, 0);
    // A count of 1 keeps the plural wording. The pair of zeros before it leaves no line in the
    // transcript.
    showMismatchWarning(*owner, 1, 0);
    showCompletionBox(*owner);
    showMscFailureBox(*owner, "cannot open rates.xls");
    EXPECT_EQ(
        dialogs.transcript(),
        (std::vector<std::string>{"owner centred", "box warning Warning: 1 POD mismatches found",
                                  "box information Process Status: Process Completed",
                                  "box information Process Status: Error File Type"}));
    // The box text is a fixed phrase; the reason passed in is found only in the details.
    EXPECT_EQ(dialogs.boxes().back().details, "cannot open rates.xls");
}

// The warning keeps its text; what did not resolve goes into its details.
TEST(MismatchWarning, ListsTheDistinctUnresolvedTextsInFirstSeenOrder) {
    UnresolvedTexts unresolved;
    // Case matters: "shanghai (cn)" is a text of its own, so six adds make three entries with the
    // counts 3, 2 and 1.
    for (const char* text :
         {"SHANGHAI (CN)", "Ningbo", "SHANGHAI (CN)", "shanghai (cn)", "Ningbo", "SHANGHAI (CN)"})
        unresolved.add(text);
    EXPECT_EQ(unresolved.list(), (std::vector<UnresolvedText>{
                                     {"SHANGHAI (CN)", 3}, {"Ningbo", 2}, {"shanghai (cn)", 1}}));

    test::ScriptedDialogs dialogs;
    const auto owner = dialogs.makeOwnerWindow(OwnerPlacement::Centred);
    showMismatchWarning(*owner, 5, 1, unresolved.list());
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].text, "5 POD mismatches and 1 POL mismatches found");
    EXPECT_EQ(dialogs.boxes()[0].details,
              "Not found in port_codes.xlsx:\n\"SHANGHAI (CN)\" (3 times)\n\"Ningbo\" (2 "
              "times)\n\"shanghai (cn)\" (once)\n");
}

// A converter that looks texts up elsewhere too says so in its heading.
TEST(MismatchWarning, DetailsTakeTheConvertersHeading) {
    UnresolvedTexts unresolved;
    unresolved.add("adl");
    test::ScriptedDialogs dialogs;
    const auto owner = dialogs.makeOwnerWindow(OwnerPlacement::Centred);
    showMismatchWarning(*owner, 3, 0, unresolved.list(), "Not among the labels:");
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].details, "Not among the labels:\n\"adl\" (once)\n");
    // With no texts to list, not even the heading is returned.
    EXPECT_EQ(unresolvedDetails({}, "Not among the labels:"), "");
}

TEST(SourceDialogs, TitlesFiltersAndStartFolders) {
    // The rate feeding dialog starts in C:/, whereas the one for old rates starts in "/".
    EXPECT_EQ(sourceFileRequest(SourceDialog::RateFeeding).startFolder, "C:/");
    EXPECT_EQ(test::requestText(sourceFileRequest(SourceDialog::OldRates)),
              "/ | excel files *.xls | all files *.*");
    EXPECT_EQ(test::requestText(excelFileRequest("t", ExcelFilters::XlsAndXlsx)),
              "/ | excel files *.xls | excel files *.xlsx | all files *.*");

    const std::pair<SourceDialog, const char*> titles[] = {
        {SourceDialog::OldRates, "Select Old Excel File"},
        {SourceDialog::NewRates, "Select New Excel File"},
        {SourceDialog::RateFeeding, "Select excel file"},
    };
    for (const auto& [dialog, title] : titles) EXPECT_EQ(sourceFileRequest(dialog).title, title);
}

}  // namespace
}  // namespace ratedesk
