// What the commands print on stdout, when it cannot be written: every
// command fails with the cause instead of exiting 0 with its output lost.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/CommandFolder.h"
#include "tests/support/ProgramRun.h"

namespace {

using ratedesk::test::ProgramRun;
using testing::HasSubstr;

class StdoutWrites : public ratedesk::test::CommandFolder {
  protected:
    StdoutWrites() : CommandFolder("") {
        copyIn("hyundai/hyundai_rates.xlsx", "HMM.xlsx");
        copyIn("hyundai/hyundai_rates.xlsx", "NEW.xlsx");
        copyIn("check/hand_edited_Filled.xlsx", "X_Filled.xlsx");
    }
};

TEST_F(StdoutWrites, AFullDiskFailsEveryCommandWithTheCause) {
    // A record for log to list.
    ASSERT_EQ(ratedesk({"convert", "hyundai", "NEW.xlsx"}).exitCode, 0);
    struct Case {
        std::vector<std::string> args;
        int code;  // what the command exits with when its output is written
    };
    const std::vector<Case> cases = {
        {{"dump", "HMM.xlsx"}, 0},
        {{"dump", "HMM.xlsx", "--summary"}, 0},
        {{"--help"}, 0},
        {{"--version"}, 0},
        {{"log"}, 0},
        {{"convert", "hyundai", "HMM.xlsx"}, 0},
        {{"convert", "auto", "HMM.xlsx", "NEW.xlsx"}, 0},
        {{"convert", "auto", "HMM.xlsx", "NEW.xlsx", "--json"}, 0},
        {{"compare", "HMM.xlsx", "NEW.xlsx"}, 0},
        {{"check", "X_Filled.xlsx", "--today", "2021-01-15"}, 1},
        {{"check", "X_Filled.xlsx", "--json", "--today", "2021-01-15"}, 1},
        {{"feed", "HMM.xlsx", "--dry-run", "--screen", "1366x768"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const ProgramRun written = ratedesk(c.args);
        EXPECT_EQ(written.exitCode, c.code) << written.err;
        ASSERT_FALSE(written.out.empty());
        const ProgramRun full = ratedesk(c.args, {.stdoutTo = "/dev/full"});
        EXPECT_EQ(full.exitCode, 1) << full.err;
        EXPECT_THAT(full.err, HasSubstr(": the output was not written: No space left on device\n"))
            << full.err;
    }
}

}  // namespace
