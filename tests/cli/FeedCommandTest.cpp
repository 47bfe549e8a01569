// ratedesk feed, run as a separate process: the dry run's plan, and real
// runs on an X server of the test's own or on none.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/CommandFolder.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TextPatterns.h"

namespace ratedesk::test {
namespace {

using nlohmann::json;
using Lines = std::vector<std::string>;

// No database address: the journal in the data folder is the job log.
class FeedCommand : public CommandFolder {
  protected:
    FeedCommand() : CommandFolder("robot") {}

    // Runs the program's own log command in a new process and returns one line for each recorded
    // job.
    Lines journal() const { return textLines(ratedesk({"log"}).out); }
};

TEST_F(FeedCommand, ADryRunPrintsThePlanAndTheCountAndRecordsNothing) {
    const std::string sheet = (fixtures_ / "ten_rows.xlsx").string();
    struct Case {
        const char* screen;
        const char* point3;
        const char* point4;
    };
    // The points are laid out for 1366x768 and scaled separately on each axis. For 1920x1080, x =
    // 60 becomes 60 * 1920 / 1366 = 84.3338 and y = 287 becomes 287 * 1080 / 768 = 403.59375.
    const Case cases[] = {
        {"1366x768", R"({"action":"click","x":60.0,"y":287.0})",
         R"({"action":"click","x":728.0,"y":365.0})"},
        {"1920x1080", R"({"action":"click","x":84.33382137628111,"y":403.59375})",
         R"({"action":"click","x":1023.2503660322109,"y":513.28125})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const ProgramRun run = ratedesk({"feed", sheet, "--dry-run", "--screen", c.screen});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Lines plan = textLines(run.out);
        // 28 opening actions, 11 for each of the 7 values, and the count line: 106 in all. This is
        // an assertion because the fixed indexes below would otherwise read past the end.
        ASSERT_EQ(plan.size(), 28u + 7 * 11 + 1);
        EXPECT_EQ(plan.front(), c.point3);
        EXPECT_EQ(plan[6], c.point4);
        EXPECT_EQ(plan[9], R"({"action":"type","text":"ORIGIN"})");
        EXPECT_EQ(plan[3], R"({"action":"pause_setting","seconds":0.5})");
        // Index 28 starts the first value's group of 11 actions, so 28 + 4 and 28 + 9 are steps
        // within that group.
        EXPECT_EQ(plan[28 + 4], R"({"action":"press","key":"down"})");
        EXPECT_EQ(plan[28 + 9], R"({"action":"type","text":"1200"})");
        EXPECT_EQ(plan.back(), R"({"count":7})");
        EXPECT_EQ(run.err, "Process Status: Process Completed\n");
    }
    EXPECT_TRUE(journal().empty());
}

TEST_F(FeedCommand, AFailingDryRunPrintsWhatItDidThenTheCause) {
    const ProgramRun run = ratedesk(
        {"feed", (fixtures_ / "two_rows.xlsx").string(), "--dry-run", "--screen", "1366x768"});
    EXPECT_EQ(run.exitCode, 1);
    const Lines plan = textLines(run.out);
    // The plan is printed as it goes, so a failure leaves the actions done so far. Here they end
    // after 26, short of the 28 opening actions of a full plan, and no count line follows.
    ASSERT_EQ(plan.size(), 26u);
    EXPECT_EQ(plan.back(), R"({"action":"pause_setting","seconds":0.5})");
    EXPECT_THAT(run.err, testing::HasSubstr("cell A3"));
    EXPECT_TRUE(journal().empty());
}

// A sheet the robot cannot feed: the dry run shows the real run's box and
// names the same cause.
TEST_F(FeedCommand, AFailingDryRunShowsTheBoxOfTheRealRunThenItsCause) {
    // Created outside the loop so that one server serves all three real runs; it has to outlive
    // them. Its size equals the dry run's --screen value.
    PrivateXServer server(1366, 768);
    for (const char* sheet : {"empty_sheet.xlsx", "one_row.xlsx", "two_rows.xlsx"}) {
        SCOPED_TRACE(sheet);
        const std::string file = (fixtures_ / sheet).string();
        const ProgramRun dry = ratedesk({"feed", file, "--dry-run", "--screen", "1366x768"});
        const ProgramRun real = ratedesk({"feed", file}, {.env = {"DISPLAY=" + server.display()}});
        EXPECT_EQ(dry.exitCode, 1);
        EXPECT_EQ(real.exitCode, 1);
        const Lines dryErr = textLines(dry.err);
        const Lines realErr = textLines(real.err);
        ASSERT_EQ(dryErr.size(), 2u) << dry.err;
        // Also guards the index below: with fewer than two lines, size() - 2 would wrap around to
        // a huge unsigned number.
        ASSERT_GE(realErr.size(), 2u) << real.err;
        EXPECT_EQ(dryErr[0], "Error: Invalid Excel File");
        // Counted from the end, because a real run may print other lines before it fails. The box
        // is then last but one and the cause last, whereas the dry run prints just these two.
        EXPECT_EQ(realErr[realErr.size() - 2], dryErr[0]);
        EXPECT_THAT(realErr.back(), testing::HasSubstr("cell A"));
        // The cause must be word for word the same; the dry run only puts the command's name in
        // front.
        EXPECT_EQ(dryErr[1], "ratedesk feed: " + realErr.back());
    }
}

TEST_F(FeedCommand, ScreenOptionsThatMakeNoSenseAreUsageErrors) {
    const std::string sheet = (fixtures_ / "three_rows.xlsx").string();
    // In turn: --screen without --dry-run, a zero width, no height, a third number, no value at
    // all, and an unknown option.
    const std::vector<Lines> cases = {
        {"feed", sheet, "--screen", "1366x768"},
        {"feed", sheet, "--dry-run", "--screen", "0x768"},
        {"feed", sheet, "--dry-run", "--screen", "1366"},
        {"feed", sheet, "--dry-run", "--screen", "1366x768x24"},
        {"feed", sheet, "--dry-run", "--screen"},
        {"feed", sheet, "--fast"},
    };
    for (const Lines& args : cases) {
        SCOPED_TRACE(args.back());
        const ProgramRun run = ratedesk(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.empty());
    }
}

// Wayland without X: a clear cause instead of typing nothing, and the job
// fails as every job does.
TEST_F(FeedCommand, WithoutAnXServerTheRunFailsSayingWhy) {
    // Both variables are set for the child process, so the desktop session of the machine running
    // the tests doesn't decide the outcome.
    const ProgramRun run = ratedesk({"feed", (fixtures_ / "three_rows.xlsx").string()},
                                    {.env = {"DISPLAY=", "WAYLAND_DISPLAY=wayland-0"}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, testing::HasSubstr("Error: Invalid Excel File"));
    EXPECT_THAT(run.err, testing::HasSubstr("Wayland session without an X server"));
    const json out = json::parse(run.out);
    EXPECT_THAT(out.at("path").get<std::string>(),
                IsRecordPathUnder(std::string("Job_Details/CargoWise_Automation/")));
    EXPECT_EQ(out.at("record").at("Status"), "Fail");
    // A real run that fails is recorded, unlike a failing dry run, which leaves the journal empty.
    EXPECT_EQ(journal().size(), 1u);
}

// A real run, with its real pauses (a few seconds), on a screen nobody else
// uses.
TEST_F(FeedCommand, ARealRunShowsItsProgressAndRecordsTheJob) {
    PrivateXServer server(1366, 768);
    const ProgramRun run = ratedesk({"feed", (fixtures_ / "three_rows.xlsx").string()},
                                    {.env = {"DISPLAY=" + server.display()}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The exact list allows one progress line per value and nothing else before the final status.
    EXPECT_EQ(textLines(run.err),
              (Lines{"ratedesk feed: 1 of 3 values typed", "ratedesk feed: 2 of 3 values typed",
                     "ratedesk feed: 3 of 3 values typed", "Process Status: Process Completed"}));
    const json out = json::parse(run.out);
    // The feed's record says "Successfull" where the convert records say "Success", so whoever
    // reads the job log has to match both texts.
    EXPECT_EQ(out.at("record").at("Status"), "Successfull");
    EXPECT_EQ(out.at("record").at("Lines processed"), 3);
}

}  // namespace
}  // namespace ratedesk::test
