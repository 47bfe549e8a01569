// Text from file names and cells reaches the terminal escaped: an escape
// sequence in a name cannot retitle the terminal or clear it, and a
// direction mark in a cell cannot turn the line around.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/CommandFolder.h"
#include "tests/support/HyundaiWorkbook.h"
#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using ratedesk::test::ProgramRun;
using testing::HasSubstr;

// Bytes a terminal acts on, or that turn text around (U+202E, U+2066).
void expectNothingRaw(const std::string& text) {
    for (const std::string raw : {"\x1b", "\x07", "\xe2\x80\xae", "\xe2\x81\xa6", "\xc2\x9b"})
        EXPECT_EQ(text.find(raw), std::string::npos) << text;
}

class PrintedText : public ratedesk::test::CommandFolder {};

TEST_F(PrintedText, ControlAndDirectionCharactersAreShownEscaped) {
    const std::string rlo = "\xe2\x80\xae";  // U+202E
    ratedesk::test::writeHyundaiWorkbook(
        work_ / "HMM.xls", {{std::string("CN") + rlo + "SHA"}, {std::string("KRPUS\x1b[2J")}});
#ifndef _WIN32
    // Names no Windows file system takes.
    const std::string title = "\x1b]0;owned\x07 week.xls";
    const std::string isolate = "rates\xe2\x81\xa6\xc2\x9b.xls";
    fs::copy_file(work_ / "HMM.xls",
                  ratedesk::test::utf8Path(ratedesk::test::utf8Text(work_) + "/" + title));
    fs::copy_file(work_ / "HMM.xls",
                  ratedesk::test::utf8Path(ratedesk::test::utf8Text(work_) + "/" + isolate));
    const ProgramRun batch = ratedesk({"convert", "hyundai", title, isolate, "missing\x1b[2J"});
    EXPECT_EQ(batch.exitCode, 1) << batch.err;
    expectNothingRaw(batch.out);
    expectNothingRaw(batch.err);
    EXPECT_THAT(batch.out, HasSubstr("\\x1b]0;owned\\x07 week.xls  Hyundai"));
    EXPECT_THAT(batch.out, HasSubstr("rates\\u2066\\u009b.xls"));
    EXPECT_THAT(batch.out, HasSubstr("missing\\x1b[2J"));
    EXPECT_THAT(batch.err, HasSubstr("\\x1b]0;owned\\x07 week.xls"));  // the progress
#endif
    ASSERT_EQ(ratedesk({"convert", "hyundai", "HMM.xls"}).exitCode, 0);
    const ProgramRun check = ratedesk({"check", "HMM_Filled.xls", "--today", "2021-01-15"});
    EXPECT_EQ(check.exitCode, 1);
    expectNothingRaw(check.out);
    EXPECT_THAT(check.out, HasSubstr("Origin 'CN\\u202eSHA' is not a location code"));
    EXPECT_THAT(check.out, HasSubstr("'KRPUS\\x1b[2J'"));
}

}  // namespace
