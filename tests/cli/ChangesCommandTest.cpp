// ratedesk changes on two conversions that `ratedesk convert` made of an
// OOCL sheet before and after planted changes: the lines, --json, --report,
// the refusals and the exit codes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/CommandFolder.h"
#include "tests/support/HtmlRows.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ChangesCommand : public test::CommandFolder {
  protected:
    ChangesCommand() : CommandFolder("") {
        copyIn("oocl/port_codes.xlsx", "port_codes.xlsx");
        for (const char* when : {"before", "after"}) {
            const std::string name = std::string("oocl ") + when + ".xlsx";
            const test::ProgramRun run =
                convert("oocl", std::string("changes/oocl_") + when + ".xlsx", name);
            EXPECT_EQ(run.exitCode, 0) << run.err;
        }
    }
    std::string read(const fs::path& file) const {
        std::ifstream in(work_ / file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(ChangesCommand, PrintsOneChangeALineAndTheCounts) {
    const test::ProgramRun run =
        ratedesk({"changes", "oocl before_Filled.xls", "oocl after_Filled.xls"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              "ratedesk changes: OOCL, 15 -> 15 lines: 1 rate up, 1 rate down, 3 validity "
              "changes, 3 new lanes, 3 dropped lanes\n");
    const std::string details = " (Carrier Organisation OOCL_WW, Comm.Code GEN): ";
    EXPECT_EQ(
        run.out.substr(0, run.out.find('\n')),
        "rate up: CNNGB to AUADL, 20Gp" + details + "1000 -> 1100 (+100, +10%), Filled row 5 -> 5");
    EXPECT_NE(run.out.find("validity: CNSHA to AUFRE, 40Gp" + details +
                           "01-07-2021 to 31-07-2021 -> 01-07-2021 to 15-08-2021, Filled row 12 "
                           "-> 12\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("dropped lane: CNNGB to AUFRE, 40Hc" + details +
                           "rate 2100, 01-07-2021 to 31-07-2021, Filled row 16\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(test::count(run.out, "\n"), 11u);

    const test::ProgramRun same =
        ratedesk({"changes", "oocl after_Filled.xls", "oocl after_Filled.xls"});
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_EQ(same.out, "");
    EXPECT_EQ(same.err, "ratedesk changes: OOCL, 15 -> 15 lines: no change\n");
}

TEST_F(ChangesCommand, JsonHoldsEveryChangeWithItsLaneAndBothSides) {
    const test::ProgramRun run =
        ratedesk({"changes", "oocl before_Filled.xls", "oocl after_Filled.xls", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json out = json::parse(run.out);
    EXPECT_EQ(out.at("carrier"), "OOCL");
    EXPECT_EQ(out.at("old").at("cubic_values"), "oocl before_CubicValues.xls");
    EXPECT_EQ(out.at("new").at("lines"), 15);
    EXPECT_EQ(out.at("counts"), json({{"rate up", 1},
                                      {"rate down", 1},
                                      {"rate changed", 0},
                                      {"validity", 3},
                                      {"new lane", 3},
                                      {"dropped lane", 3}}));
    ASSERT_EQ(out.at("changes").size(), 11u);
    const json& down = out.at("changes").at(1);
    EXPECT_EQ(down.at("kind"), "rate down");
    EXPECT_EQ(down.at("lane"), json({{"Origin", "HKHKG"},
                                     {"Dest.", "AUADL"},
                                     {"Mode", "SEA"},
                                     {"Curr.", "USD"},
                                     {"Carrier Organisation", "OOCL_WW"},
                                     {"Cont/ULD", "20Gp"},
                                     {"Cont.Class", "N"},
                                     {"Srv.Lvl.", "STD"},
                                     {"Comm.Code", "GEN"}}));
    EXPECT_EQ(
        down.at("old"),
        json({{"row", 8}, {"rate", 1000.0}, {"start", "01-07-2021"}, {"expiry", "31-07-2021"}}));
    EXPECT_EQ(down.at("new").at("rate"), 900.0);
    EXPECT_EQ(down.at("change"), -100.0);
    EXPECT_EQ(down.at("percent"), -10.0);
    EXPECT_TRUE(out.at("changes").at(5).at("old").is_null());   // a new lane
    EXPECT_TRUE(out.at("changes").at(10).at("new").is_null());  // a dropped lane
}

TEST_F(ChangesCommand, WritesThePageAndNeverOverAnInput) {
    const test::ProgramRun run = ratedesk(
        {"changes", "oocl before_Filled.xls", "oocl after_Filled.xls", "--report", "c.html"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string page = read("c.html");
    EXPECT_NE(page.find("<strong id=\"old-file\">oocl before_Filled.xls</strong>"),
              std::string::npos);
    EXPECT_EQ(test::count(page, "<tr><td class=\"num\""), 11u);

    const std::string before = read("oocl after_CubicValues.xls");
    const test::ProgramRun over =
        ratedesk({"changes", "oocl before_Filled.xls", "oocl after_Filled.xls", "--report",
                  "oocl after_CubicValues.xls"});
    EXPECT_EQ(over.exitCode, 1);
    EXPECT_NE(over.err.find("would replace oocl after_CubicValues.xls, which it is made from"),
              std::string::npos)
        << over.err;
    EXPECT_EQ(over.out, "");
    EXPECT_EQ(read("oocl after_CubicValues.xls"), before);
}

TEST_F(ChangesCommand, RefusesWithTheCauseAndUsageErrors) {
    copyIn("hapag/hapag_rates.xlsx", "hapag.xlsx");
    copyIn("hapag/port_codes.xlsx", "port_codes.xlsx.hapag");
    fs::rename(work_ / "port_codes.xlsx", work_ / "port_codes.xlsx.oocl");
    fs::rename(work_ / "port_codes.xlsx.hapag", work_ / "port_codes.xlsx");
    ASSERT_EQ(ratedesk({"convert", "hapag", "hapag.xlsx"}).exitCode, 0);
    const test::ProgramRun carriers =
        ratedesk({"changes", "oocl before_Filled.xls", "hapag_Filled.xls"});
    EXPECT_EQ(carriers.exitCode, 1);
    EXPECT_EQ(carriers.err,
              "ratedesk changes: oocl before_Filled.xls is a conversion of OOCL and "
              "hapag_Filled.xls one of HAPAG: only two conversions of the same carrier compare\n");
    const test::ProgramRun source = ratedesk({"changes", "oocl before.xlsx", "hapag_Filled.xls"});
    EXPECT_EQ(source.exitCode, 1);
    EXPECT_NE(source.err.find("oocl before.xlsx: not a Filled workbook of ours"), std::string::npos)
        << source.err;
    const test::ProgramRun missing = ratedesk({"changes", "gone_Filled.xls", "hapag_Filled.xls"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("gone_Filled.xls: no CubicValues workbook beside it"),
              std::string::npos)
        << missing.err;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"changes"},
                                               {"changes", "a_Filled.xls"},
                                               {"changes", "a", "b", "c"},
                                               {"changes", "a", "b", "--report"},
                                               {"changes", "a", "b", "--fast"}}) {
        const test::ProgramRun run = ratedesk(args);
        EXPECT_EQ(run.exitCode, 2) << args.size() << run.err;
        EXPECT_NE(run.err.find("usage: ratedesk"), std::string::npos);
    }
}

}  // namespace
}  // namespace ratedesk
