// The rate feeding robot's steps, listed by the recording backend over real
// workbooks.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "robot/feeding/RateFeedingRobot.h"
#include "robot/input/RecordingInput.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const fs::path kFixtures = fs::path(RATEDESK_FIXTURES_DIR) / "robot";

// The plan lines of one screen's two points.
struct Points {
    ScreenSize screen;
    std::string point3;
    std::string point4;
};
const Points kReference{{1366, 768},
                        R"({"action":"click","x":60.0,"y":287.0})",
                        R"({"action":"click","x":728.0,"y":365.0})"};
// The reference points scaled by width and height separately and left unrounded: 287 * 1080 / 768
// = 403.59375, and 60 * 1920 / 1366 = 84.3338...
const Points kFullHd{{1920, 1080},
                     R"({"action":"click","x":84.33382137628111,"y":403.59375})",
                     R"({"action":"click","x":1023.2503660322109,"y":513.28125})"};

// Plan lines are compared as text, so these must match the compact JSON that dump() writes, down
// to key order and number format (1.0, not 1).
const std::string kHere = R"({"action":"click_here"})";
const std::string kUp = R"({"action":"press","key":"up"})";
const std::string kDown = R"({"action":"press","key":"down"})";
// A change of the pause setting is a plan line of its own. The waiting it leads to is not in the
// plan but is recorded in waits.
const std::string kHalf = R"({"action":"pause_setting","seconds":0.5})";
const std::string kOne = R"({"action":"pause_setting","seconds":1.0})";
std::string typed(const std::string& text) {
    return nlohmann::json{{"action", "type"}, {"text", text}}.dump();
}

// A1 with two Up presses, A2 with one, A3 with none.
Lines headerSteps(const Points& p, const std::string& a1, const std::string& a2,
                  const std::string& a3) {
    // 28 lines in three runs: the first 11 for A1, the next 9 for A2 and the last 8 for A3. Each
    // value is a click at point 3, its Up presses, a click at point 4 and the typing. a1Steps
    // relies on the 11.
    return {p.point3, kHere,    kUp,       kHalf, kUp,       kOne,      p.point4,
            kHere,    kHalf,    typed(a1), kHalf, p.point3,  kHere,     kUp,
            kOne,     p.point4, kHere,     kHalf, typed(a2), kHalf,     p.point3,
            kHere,    kOne,     p.point4,  kHere, kHalf,     typed(a3), kHalf};
}

// One column value with its Down press.
Lines columnValueSteps(const Points& p, const std::string& value) {
    // Opens with a half-second setting even though the step before may have just set the same
    // value; the plan lists both. It closes at one second, which is therefore the setting a run
    // with column values leaves behind.
    return {kHalf, p.point3, kHere, kHalf, kDown, kOne, p.point4, kHere, kHalf, typed(value), kOne};
}

// count must not exceed the number of lines.
Lines firstOf(const Lines& lines, std::size_t count) {
    return Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count));
}

// Steps 4 to 14: A1 typed.
Lines a1Steps(const Points& p, const std::string& a1) {
    // The empty A2 and A3 never show up: their lines lie beyond the 11 that are kept.
    return firstOf(headerSteps(p, a1, "", ""), 11);
}

// Takes the first list by value, so the caller's own stays unchanged and can be extended again, as
// a1 is for both short sheets.
Lines plus(Lines lines, const Lines& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

class FeedingPlan : public testing::Test {
  protected:
    // Runs on the fixture's shared robot and dialogs: the pause setting and the boxes carry over
    // between calls within a test, and actions grows until the test clears it.
    RateFeedingResult feed(const std::string& fixture) {
        dialogs.answerFile((kFixtures / fixture).string());
        return CargoWiseRPA(dialogs, robot);
    }
    Lines plan() const {
        Lines lines;
        for (const RobotAction& action : actions) lines.push_back(actionJson(action).dump());
        return lines;
    }

    // Read when an input is opened, not when the environment is built, so a test can change it
    // between runs.
    ScreenSize screen = kReference.screen;
    std::vector<RobotAction> actions;
    std::vector<double> waits;  // seconds, after each click at a point
    int inputsOpened = 0;
    // The first function opens the input, the second receives each pause. Here it only notes the
    // length, so the tests do not sleep.
    RobotEnvironment robot{
        [this] {
            ++inputsOpened;
            return std::make_unique<RecordingInput>(screen, actions);
        },
        [this](RobotEnvironment::Seconds pause) { waits.push_back(pause.count()); }};
    test::ScriptedDialogs dialogs;
};

TEST_F(FeedingPlan, AThreeRowSheetTypesTheHeaderValuesStepByStepWithoutADownPress) {
    for (const Points& points : {kReference, kFullHd}) {
        SCOPED_TRACE(points.screen.width);
        screen = points.screen;
        actions.clear();
        RobotEnvironment fresh{[this] { return std::make_unique<RecordingInput>(screen, actions); },
                               {}};
        test::ScriptedDialogs own({(kFixtures / "three_rows.xlsx").string()});

        // The three header values are not part of typedCount, so a sheet with nothing below them
        // gives 0.
        EXPECT_EQ(CargoWiseRPA(own, fresh).typedCount, 0);
        EXPECT_EQ(plan(), headerSteps(points, "ORIGIN", "USNYC", "20GP"));
        EXPECT_EQ(own.transcript(), (Lines{"owner centred", "ask Select excel file",
                                           "box information Process Status: Process Completed"}));
        const FileRequest& request = own.requests().at(0);
        EXPECT_EQ(request.startFolder, "C:/");
        ASSERT_EQ(request.filters.size(), 2u);
        EXPECT_EQ(request.filters[0].label + " " + request.filters[0].pattern, "excel files *.xls");
        EXPECT_EQ(request.filters[1].label + " " + request.filters[1].pattern, "all files *.*");
    }
}

TEST_F(FeedingPlan, ColumnValuesFollowTheHeadersWithOneDownPressEach) {
    struct Case {
        const char* fixture;
        Lines headers;
        Lines columnValues;
    };
    const Lines headers = {"ORIGIN", "CNSHA", "40HC"};
    // Rows 4 to 10 of the ten-row sheets, the same for .xlsx and .xls.
    const Lines sevenRates = {"1200", "1250", "1300", "1350", "1400", "1450", "1500"};
    const Case cases[] = {
        {"ten_rows.xlsx", headers, sevenRates},
        {"ten_rows.xls", headers, sevenRates},
        // An empty cell is clicked, pressed and counted; nothing is typed.
        {"empty_cell_in_column.xlsx", headers, {"900", "", "950"}},
        // Column B goes two rows further than column A.
        {"rows_below_last_a_value.xlsx", headers, {"900", "950", "", ""}},
        // 150, the date 2021-03-04 as its serial, 2.5, -0.125.
        {"numbers_as_text.xlsx", {"150.0", "CNSHA", "44259.0"}, {"150.0", "2.5", "-0.125"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        actions.clear();
        const RateFeedingResult result = feed(c.fixture);
        Lines expected = headerSteps(kReference, c.headers[0], c.headers[1], c.headers[2]);
        // For an empty cell the expected lines still hold a type action, with empty text.
        for (const std::string& value : c.columnValues)
            expected = plus(expected, columnValueSteps(kReference, value));
        EXPECT_EQ(plan(), expected);
        // Empty cells count too: 900, an empty cell and 950 give 3.
        EXPECT_EQ(result.typedCount, static_cast<long long>(c.columnValues.size()));
    }
}

// Each click at a point is followed by the pause the setting holds then; a
// fresh program starts at 0.1 s.
TEST_F(FeedingPlan, ThePauseFollowsEachClickAtAPointAndCarriesOverToTheNextRun) {
    struct Case {
        const char* firstRun;
        double leftAt;
    };
    // The setting left is the last one in the plan: a three-row sheet ends with A3's 0.5, a longer
    // one with the 1.0 after its last column value.
    for (const Case& c : {Case{"three_rows.xlsx", 0.5}, Case{"ten_rows.xlsx", 1.0}}) {
        SCOPED_TRACE(c.firstRun);
        // One environment serves both runs of a case, since it is what holds the setting; a new
        // one per case brings the start back to 0.1.
        RobotEnvironment program{
            [this] { return std::make_unique<RecordingInput>(screen, actions); },
            [this](RobotEnvironment::Seconds pause) { waits.push_back(pause.count()); }};
        waits.clear();
        test::ScriptedDialogs first({(kFixtures / c.firstRun).string()});
        CargoWiseRPA(first, program);
        // Guards the range of six taken below, which would otherwise run past the end.
        ASSERT_GE(waits.size(), 6u);
        // Two waits per header value, at point 3 and then point 4. The first click still has the
        // initial 0.1; before each point 4 click the setting has become 1, and before A2's and
        // A3's point 3 click it is back at 0.5.
        EXPECT_EQ((std::vector<double>(waits.begin(), waits.begin() + 6)),
                  (std::vector<double>{0.1, 1, 0.5, 1, 0.5, 1}));
        EXPECT_EQ(program.pauseSeconds(), c.leftAt);

        waits.clear();
        test::ScriptedDialogs second({(kFixtures / "three_rows.xlsx").string()});
        CargoWiseRPA(second, program);
        ASSERT_FALSE(waits.empty());
        EXPECT_EQ(waits.front(), c.leftAt);
    }
}

// A sheet shorter than three rows fails reading its first missing header
// value, after that value's clicks and presses; nothing after it happens.
TEST_F(FeedingPlan, ASheetOfFewerThanThreeRowsFailsAtItsFirstMissingHeaderValue) {
    struct Case {
        const char* fixture;
        Lines steps;
        const char* missingCell;
    };
    const Lines a1 = a1Steps(kReference, "ORIGIN");
    // One row gives 11 + 7 = 18 steps and two rows 11 + 9 + 6 = 26. Both end with the half-second
    // setting after the click at point 4, where the value would have been typed.
    const Case cases[] = {
        {"one_row.xlsx",
         plus(a1, {kReference.point3, kHere, kUp, kOne, kReference.point4, kHere, kHalf}), "A2"},
        {"two_rows.xlsx",
         plus(plus(a1, {kReference.point3, kHere, kUp, kOne, kReference.point4, kHere, kHalf,
                        typed("CNSHA"), kHalf}),
              {kReference.point3, kHere, kOne, kReference.point4, kHere, kHalf}),
         "A3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        actions.clear();
        try {
            feed(c.fixture);
            ADD_FAILURE() << "no failure";
        } catch (const std::exception& e) {
            // The message has to name the missing cell, so that the user can find it in the sheet.
            EXPECT_NE(std::string(e.what()).find(c.missingCell), std::string::npos) << e.what();
        }
        EXPECT_EQ(plan(), c.steps);
    }
    // The completion box belongs to a finished run, so neither failed one may show it.
    EXPECT_TRUE(dialogs.boxes().empty());
}

// Nothing reaches the screen, and the input is not even opened, when the
// file never becomes a sheet.
TEST_F(FeedingPlan, NoActionWithoutASheet) {
    test::TempFolder folder;
    // Has the three lines of a good sheet and the right extension, but is plain text: the content
    // has to decide.
    const fs::path text = folder.path() / "rates.xls";
    std::ofstream(text) << "ORIGIN\nCNSHA\n40HC\n";
    struct Case {
        const char* what;
        bool iconMissing;
        std::string answer;
    };
    const Case cases[] = {
        {"cancelled dialog", false, ""},
        {"icon missing", true, (kFixtures / "three_rows.xlsx").string()},
        {"not a workbook", false, text.string()},
        {"no such file", false, (folder.path() / "gone.xlsx").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScriptedDialogs own({c.answer});
        own.iconMissing(c.iconMissing);
        EXPECT_ANY_THROW(CargoWiseRPA(own, robot));
        EXPECT_TRUE(own.boxes().empty());
    }
    // All cases use the fixture's robot, whose opening function counts its calls, so 0 covers the
    // four of them together.
    EXPECT_EQ(inputsOpened, 0);
    EXPECT_TRUE(actions.empty());
}

// Unlike typedCount, progress includes the three header values: ten rows report 1 of 10 up to 10
// of 10, with the total known from the first report.
TEST_F(FeedingPlan, ProgressCountsTheValuesTypedOfAllThatWillBe) {
    std::vector<std::pair<long long, long long>> progress;
    robot.setProgress(
        [&](long long typed, long long total) { progress.emplace_back(typed, total); });
    feed("ten_rows.xlsx");
    // Must be fatal: the loop below indexes ten entries.
    ASSERT_EQ(progress.size(), 10u);
    for (long long i = 0; i < 10; ++i) EXPECT_EQ(progress[i], std::make_pair(i + 1, 10LL));
}

// A person moves the pointer after A1 has been typed (11 actions); the
// next step sees it there before it acts.
TEST_F(FeedingPlan, ThePointerInTheTopLeftCornerStopsTheRunBeforeItsNextStep) {
    struct Case {
        PixelPosition pointer;
        bool stops;
    };
    // The corner reaches to pixel 2 on both axes and includes negative positions. One coordinate
    // at 3 is enough to be outside, even with the other at 0.
    const Case cases[] = {
        {{0, 0}, true}, {{2, 2}, true}, {{-1, 1}, true}, {{3, 0}, false}, {{0, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pointer.x) + "," + std::to_string(c.pointer.y));
        actions.clear();
        RobotEnvironment program{[&] {
                                     auto input = std::make_unique<RecordingInput>(screen, actions);
                                     input->movePointerAfter(11, c.pointer);
                                     return input;
                                 },
                                 {}};
        test::ScriptedDialogs own({(kFixtures / "ten_rows.xlsx").string()});
        // A stopped run has exactly A1's 11 steps and no completion box; with the pointer outside
        // the corner the same sheet runs through to its 7 column values.
        if (c.stops) {
            EXPECT_THROW(CargoWiseRPA(own, program), RobotStopped);
            EXPECT_EQ(plan(), a1Steps(kReference, "ORIGIN"));
            EXPECT_TRUE(own.boxes().empty());
        } else {
            EXPECT_EQ(CargoWiseRPA(own, program).typedCount, 7);
        }
    }
}

}  // namespace
}  // namespace ratedesk
