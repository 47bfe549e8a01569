// What the program says to a command line it cannot take: the first thing
// wrong with it, named as such, then the usage text; exit code 2 and nothing
// run, nothing written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/CommandFolder.h"
#include "tests/support/ProgramRun.h"

namespace {

using ratedesk::test::ProgramRun;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Feeds the program command lines and checks how it refuses them. A table of wrong ones must give
// exit code 2, an empty standard output and an error stream that opens with the expected
// complaint; the work folder is looked at once, after the whole table. A second test marks the
// boundary: a well-formed line whose file cannot be opened ends with exit code 1 instead.
class Usage : public ratedesk::test::CommandFolder {};

TEST_F(Usage, EachMistakeIsNamed) {
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    const std::vector<Case> cases = {
        {{"--help", "x"}, "extra argument x (--help takes none)"},
        {{"--version", "x"}, "extra argument x (--version takes none)"},
        {{"help", "convert"}, "extra argument convert (help takes none)"},
        {{"convert", "hyundai"}, "convert hyundai needs FILE"},
        {{"convert", "auto"}, "convert auto needs FILE"},
        {{"convert", "hyundai", "a.xls", "--recursive", "--json", "--json"}, "--json given twice"},
        {{"compare", "a.xls"}, "compare needs OLD NEW"},
        {{"compare", "a.xls", "b.xls", "c.xls"}, "extra argument c.xls (compare takes OLD NEW)"},
        {{"compare", "a.xls", "b.xls", "--report", "x.html", "--report", "y.html"},
         "--report given twice"},
        {{"compare", "a.xls", "b.xls", "--report"}, "--report needs FILE.html"},
        {{"compare", "a.xls", "b.xls", "--chart"}, "unknown option --chart"},
        {{"feed", "a.xlsx", "b.xlsx"}, "extra argument b.xlsx (feed takes FILE)"},
        {{"log", "--pending", "--retry"}, "give --pending or --retry, not both"},
        {{"log", "--retry", "--retry"}, "--retry given twice"},
        {{"log", "old"}, "extra argument old (log takes no files)"},
        {{"dump", "a.xlsx", "b.xlsx"}, "extra argument b.xlsx (dump takes FILE)"},
        {{"dump", "a.xlsx", "--summary", "--summary"}, "--summary given twice"},
        {{"dump", "a.xlsx", "--sheet", "1", "--sheet", "2"}, "--sheet given twice"},
        {{"dump", "a.xlsx", "--sheet", "1", "--sheet-name", "Notes"},
         "give --sheet or --sheet-name, not both"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = ratedesk(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.said;
        EXPECT_EQ(run.out, "") << c.said;
        EXPECT_THAT(run.err, StartsWith("ratedesk: " + c.said + "\n")) << run.err;
        EXPECT_THAT(run.err, HasSubstr("usage:")) << c.said;
    }
    EXPECT_EQ(workFiles(), std::vector<std::string>{});
    // Names that are not there are the file system's answer, not a mistake of
    // typing: rows of the batch's table with their cause.
    for (const char* carrier : {"auto", "hyundai"}) {
        const ProgramRun run = ratedesk({"convert", carrier, "a.xls", "b.xls"});
        EXPECT_EQ(run.exitCode, 1) << carrier;
        EXPECT_THAT(run.out, HasSubstr("a.xls  -        -      -           failed: no such file "
                                       "or folder"))
            << run.out;
        EXPECT_THAT(run.err, Not(HasSubstr("usage:"))) << run.err;
    }
}

// "--" ends the options: a file may have a name that looks like one.
TEST_F(Usage, AfterTwoDashesEverythingIsAFile) {
    // --summary stands before the dashes and still counts as an option.
    const ProgramRun run = ratedesk({"dump", "--summary", "--", "--report"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_THAT(run.err, StartsWith("ratedesk dump: cannot open --report")) << run.err;
}

}  // namespace
