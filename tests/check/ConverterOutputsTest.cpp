// What every converter writes from the carriers' fixtures, checked as the
// import would get it. A converter's own forms pass or give a warning that
// says why; errors come only from the faults the fixtures plant on purpose.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "check/CheckFiles.h"
#include "routines/HapagTool.h"
#include "routines/HsudTool.h"
#include "routines/HyundaiTool.h"
#include "routines/MscTool.h"
#include "routines/OoclTool.h"
#include "template/OutputNames.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingDirectory.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using check::Rule;

// Before every expiry in the fixtures.
constexpr workbook::CalendarDate kToday{2020, 6, 1};

// The tally's word for each rule.
const std::pair<Rule, const char*> kRuleNames[] = {
    {Rule::Layout, "layout"},     {Rule::Place, "place"},          {Rule::Marked, "marked"},
    {Rule::Constant, "constant"}, {Rule::Container, "container"},  {Rule::Date, "date"},
    {Rule::Validity, "validity"}, {Rule::DayNumber, "day number"}, {Rule::Duplicate, "duplicate"},
    {Rule::Rate, "rate"}};

// Linear search through kRuleNames. A rule missing from the table comes back as "?", so its
// problems are tallied as "error ?" or "warning ?", a key no Carrier expects, and the comparison
// fails instead of passing unnoticed.
std::string ruleName(Rule rule) {
    for (const auto& [known, name] : kRuleNames)
        if (known == rule) return name;
    return "?";
}

// "error place" -> how many.
using Tally = std::map<std::string, int>;

// What one converter makes of its carrier's fixture, in either format.
struct Carrier {
    const char* folder;
    // Runs one converter from its entry point. The path of the sheet reaches it through the
    // dialogs, not as an argument.
    std::function<void(Dialogs&)> tool;
    // Gives the output names for a source path. MSC brings its own function; the other four share
    // kConverterNames.
    std::function<OutputNames(const std::string&)> outputs;
    // The complete tally, compared for equality: a kind of problem that is not listed must not
    // occur at all. Don't list a kind with 0, because the test creates a key only when it meets
    // such a problem.
    Tally expected;
    const char* why;
};

const auto kConverterNames = [](const std::string& path) { return converterOutputNames(path); };

// The converters write day numbers (HSUD, HAPAG, MSC) and rate texts (HSUD
// always; the others where the sheet holds text) as specified: warnings.
const Carrier kHyundai{"hyundai",
                       [](Dialogs& d) { Excel_Hyunday(d); },
                       kConverterNames,
                       {{"error place", 3}},
                       "the sheet's lower-case 'cnsha' is written as read"};
// One rule can stand under both severities, as rate does here: the line without a 40Hc rate is the
// one error, the two rates typed as text are warnings.
const Carrier kOocl{"oocl",
                    [](Dialogs& d) { Excel_OOCL(d); },
                    kConverterNames,
                    {{"error marked", 12},
                     {"error date", 30},
                     {"error rate", 1},
                     {"warning rate", 2},
                     {"warning validity", 3}},
                    "unresolved origins and destinations; validity texts with four-digit years "
                    "stay whole in Start Date with no Expiry Date; one line without a 40Hc rate; "
                    "rates typed '2,150'; one validity of 13 months"};
const Carrier kHsud{"hsud",
                    [](Dialogs& d) { Excel_HSUD(d); },
                    kConverterNames,
                    {{"error marked", 5}, {"warning day number", 20}, {"warning rate", 10}},
                    "unresolved ports; agreement dates copied as day numbers; rates written as "
                    "text"};
const Carrier kHapag{"hapag",
                     [](Dialogs& d) { Excel_HAPAG(d); },
                     kConverterNames,
                     {{"error marked", 5},
                      {"error place", 2},
                      {"error date", 1},
                      {"error rate", 1},
                      {"warning day number", 45},
                      {"warning rate", 4}},
                     "unresolved ports; a line without port of loading; an expiry 'until further "
                     "notice'; a zero rate; dates copied as day numbers; rates typed as text"};
const Carrier kMsc{"msc",
                   [](Dialogs& d) { MSC(d); },
                   [](const std::string& path) { return mscOutputNames(path); },
                   {{"error marked", 4},
                    {"error container", 1},
                    {"error date", 4},
                    {"warning day number", 34},
                    {"warning rate", 4}},
                   "unresolved ports; an empty size; lines with their own start and the sheet's "
                   "earlier default expiry; dates copied as day numbers; rates typed as text"};

// The .xls fixtures are the .xlsx ones saved by LibreOffice: the same findings.
struct ConverterRun {
    // Becomes the last part of the test's name, so it must be unique among the runs and hold only
    // letters, digits or underscores.
    const char* name;
    // Points at the constants above, so the runs of one carrier share a single expected tally and
    // cannot drift apart.
    const Carrier* carrier;
    const char* fixture;
};
const ConverterRun kRuns[] = {
    {"HyundaiXlsx", &kHyundai, "hyundai_rates.xlsx"},
    {"HyundaiXls", &kHyundai, "hyundai_rates.xls"},
    {"Oocl", &kOocl, "oocl_realistic.xlsx"},
    {"OoclFromLibreOffice", &kOocl, "oocl_realistic_libreoffice.xlsx"},
    {"HsudXlsx", &kHsud, "hsud_realistic.xlsx"},
    {"HsudXls", &kHsud, "hsud_realistic.xls"},
    {"HapagXlsx", &kHapag, "hapag_rates.xlsx"},
    {"HapagXls", &kHapag, "hapag_rates.xls"},
    {"MscXlsx", &kMsc, "msc_rates.xlsx"},
    {"MscXls", &kMsc, "msc_rates.xls"},
};

class ConverterOutput : public testing::TestWithParam<ConverterRun> {};

TEST_P(ConverterOutput, HoldsOnlyWhatTheFixturePlantsAndTheConvertersForms) {
    const ConverterRun& run = GetParam();
    const Carrier& carrier = *run.carrier;
    // The folder is declared before cwd, so cwd is destroyed first and the folder is still there
    // when that happens.
    test::TempFolder folder;
    test::WorkingDirectory cwd(folder.path());
    const fs::path fixtures = fs::path(RATEDESK_FIXTURES_DIR) / carrier.folder;
    // Not each carrier's fixtures need a port-code table. Where there is one, it goes into the
    // folder that is now the working directory.
    if (fs::exists(fixtures / "port_codes.xlsx"))
        fs::copy_file(fixtures / "port_codes.xlsx", folder.path() / "port_codes.xlsx");
    const fs::path source = folder.path() / run.fixture;
    // The converter gets a copy, since the output names are derived from the source path and the
    // outputs would otherwise land among the fixtures.
    fs::copy_file(fixtures / run.fixture, source);
    test::ScriptedDialogs dialogs({source.string()});
    carrier.tool(dialogs);

    const OutputNames outputs = carrier.outputs(source.string());
    // Only Filled is named; the nullopt leaves it to the check to find CubicValues beside it. The
    // assertion that follows stops the test if another file or none was found, because the tally
    // of rates would then mean nothing.
    const check::CheckedFiles checked = check::checkFiles(outputs.filled, std::nullopt, kToday);
    ASSERT_EQ(checked.cubicValuesPath, outputs.cubicValues);
    Tally found;
    std::string lines;
    for (const check::Problem& p : checked.problems) {
        // A key is severity, space, rule: a day number in a date column counts under "warning day
        // number". The full lines are gathered as well, to be printed if the tallies differ.
        ++found[std::string(check::severityName(p.severity)) + " " + ruleName(p.rule)];
        lines += check::problemLine(p) + "\n";
    }
    EXPECT_EQ(found, carrier.expected) << carrier.why << "\n" << lines;
}

// Names each run after its entry, for example Carriers/ConverterOutput.(test)/MscXls, where a bare
// index would be printed otherwise.
INSTANTIATE_TEST_SUITE_P(Carriers, ConverterOutput, testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ratedesk
