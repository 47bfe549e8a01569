// Recognition of a workbook's carrier from the marks its converter looks
// for: every carrier's fixtures, the near misses, our own outputs and
// workbooks of other kinds.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "carriers/CarrierRecognition.h"
#include "carriers/HapagConverter.h"
#include "carriers/HsudConverter.h"
#include "carriers/HyundaiConverter.h"
#include "carriers/MscConverter.h"
#include "carriers/OoclConverter.h"
#include "template/PortCodes.h"
#include "tests/carriers/CarrierFixtures.h"
#include "tests/carriers/FixtureCases.h"
#include "tests/carriers/ToolFolder.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"
#include "tests/workbook/corpus/CorpusSupport.h"
#include "workbook/Workbook.h"

namespace ratedesk {
namespace {

// Checks how a workbook's carrier is told from its contents. Workbooks are opened from fixtures,
// put together in memory or written by the converters, then handed to recognise, and its answer is
// read from several sides: the list of fitting carriers, the single carrier if one is settled, the
// mark for our own outputs, and the reasons. The two parameterised suites pass no file name, so
// only content can decide there; the later tests add names to see what they may change. The first
// test stands apart and checks the requests for the open dialogs.
TEST(CarrierDialogs, TitlesFiltersAndStartFolders) {
    const auto hyundai = carrierFileRequest(Carrier::Hyundai);
    EXPECT_EQ(hyundai.title, "Select Hyundai Excel Sheet");
    EXPECT_EQ(test::requestText(hyundai), "/ | excel files *.xls | all files *.*");
    // HAPAG's request has a filter of its own for .xlsx, between .xls and all files. The whole
    // text is compared, so the order of the filters counts too.
    EXPECT_EQ(test::requestText(carrierFileRequest(Carrier::HAPAG)),
              "/ | excel files *.xls | excel files *.xlsx | all files *.*");

    const std::pair<Carrier, const char*> titles[] = {
        {Carrier::OOCL, "Select OOCL excel file"},
        {Carrier::HSUD, "Select HSUD Excel Sheet"},
        {Carrier::HAPAG, "Select HAPAG Excel Sheet"},
        {Carrier::MSC, "Select MSC's Excel Sheet"},
    };
    for (const auto& [carrier, title] : titles) EXPECT_EQ(carrierFileRequest(carrier).title, title);
}

// Puts a line break before each reason, so the list can follow any text in a failure message; an
// empty list adds nothing.
std::string joined(const std::vector<std::string>& reasons) {
    std::string text;
    for (const std::string& r : reasons) text += "\n  " + r;
    return text;
}

// The fixture is a path relative to test::kCarrierFixtures and may climb out of it, as the case
// from the examples folder does.
struct CarrierCase {
    const char* fixture;
    Carrier carrier;
};

// A separate type from test::CarrierFixtures, the struct with a carrier's folder and port names;
// in this namespace the unqualified name means this suite.
class CarrierFixtures : public testing::TestWithParam<CarrierCase> {};

TEST_P(CarrierFixtures, AreRecognisedAsTheirCarrierAndNoOther) {
    const auto& [fixture, carrier] = GetParam();
    const auto book = workbook::openWorkbook(test::kCarrierFixtures / fixture);
    const Recognition answer = recognise(book);
    // Comparing the whole list makes a second fitting carrier fail the case just as a missing one
    // does.
    EXPECT_EQ(answer.fitting, std::vector<Carrier>{carrier}) << joined(answer.reasons);
    EXPECT_EQ(answer.carrier(), carrier);
    EXPECT_FALSE(answer.ownOutput);
    // Each declared carrier but the fitting one owes a reason: with five declarations, four
    // reasons.
    EXPECT_EQ(answer.reasons.size(), carrierDeclarations().size() - 1);
}

// googletest needs case names to be unique within a suite, so pairs that differ only in extension,
// such as hsud_realistic.xlsx and hsud_realistic.xls, must still get different names.
INSTANTIATE_TEST_SUITE_P(
    EveryCarrier, CarrierFixtures,
    testing::Values(CarrierCase{"hyundai/hyundai_rates.xlsx", Carrier::Hyundai},
                    CarrierCase{"hyundai/hyundai_rates.xls", Carrier::Hyundai},
                    CarrierCase{"hyundai/hyundai_1904.xlsx", Carrier::Hyundai},
                    CarrierCase{"hyundai/hyundai_cell_at_XFD1048576.xlsx", Carrier::Hyundai},
                    CarrierCase{"oocl/oocl_realistic.xlsx", Carrier::OOCL},
                    CarrierCase{"oocl/oocl_realistic_libreoffice.xlsx", Carrier::OOCL},
                    CarrierCase{"oocl/oocl_no_pairs.xlsx", Carrier::OOCL},
                    // "SB Rates" behind the first sheet, which holds the lines.
                    CarrierCase{"oocl/oocl_sb_rates_not_first.xlsx", Carrier::OOCL},
                    CarrierCase{"hsud/hsud_realistic.xlsx", Carrier::HSUD},
                    CarrierCase{"hsud/hsud_realistic.xls", Carrier::HSUD},
                    CarrierCase{"hsud/hsud_rules.xlsx", Carrier::HSUD},
                    CarrierCase{"hsud/hsud_base.xlsx", Carrier::HSUD},
                    CarrierCase{"hapag/hapag_rates.xlsx", Carrier::HAPAG},
                    CarrierCase{"hapag/hapag_rates.xls", Carrier::HAPAG},
                    CarrierCase{"msc/msc_rates.xlsx", Carrier::MSC},
                    CarrierCase{"msc/msc_rates.xls", Carrier::MSC},
                    CarrierCase{"../../examples/hyundai-sample.xlsx", Carrier::Hyundai}),
    test::namedByFixture);

struct NearMiss {
    const char* fixture;
    const char* reason;  // part of the reason the carrier gives
};

class NearMisses : public testing::TestWithParam<NearMiss> {};

TEST_P(NearMisses, FitNoCarrierAndSayWhy) {
    const auto& [fixture, reason] = GetParam();
    const Recognition answer = recognise(workbook::openWorkbook(test::kCarrierFixtures / fixture));
    EXPECT_TRUE(answer.fitting.empty()) << joined(answer.reasons);
    EXPECT_FALSE(answer.carrier());
    // Here no carrier fits, so the count is the full number of declarations, one more than for a
    // recognised workbook.
    ASSERT_EQ(answer.reasons.size(), carrierDeclarations().size());
    // The search runs over the whole explanation. A reason that starts with a carrier's name ties
    // the text to that carrier; one without, such as "found a legacy .xls workbook", matches
    // whichever carrier gave it.
    EXPECT_NE(answer.explanation().find(reason), std::string::npos) << answer.explanation();
}

INSTANTIATE_TEST_SUITE_P(
    OneMarkMissing, NearMisses,
    testing::Values(NearMiss{"hyundai/hyundai_no_end_marker.xlsx",
                             "Hyundai: sheet \"HMM AUEC\": no end marker"},
                    NearMiss{"oocl/oocl_no_sb_rates.xlsx",
                             "OOCL: sheet \"Rates\": expected a sheet named \"SB Rates\""},
                    NearMiss{"oocl/oocl_realistic.xls", "found a legacy .xls workbook"},
                    NearMiss{"oocl/oocl_no_end_row.xlsx", "OOCL: sheet \"SB Rates\": no end row"},
                    NearMiss{"msc/msc_five_sheets.xlsx", "MSC: the workbook has 5 sheets"},
                    NearMiss{"msc/msc_no_effective_from.xlsx", "no cell holds \"Effective from:\""},
                    NearMiss{"hsud/hsud_no_agreement_date.xlsx",
                             "HSUD: sheet \"Rates\": no cell holds \"Agr. Eff. Date\""},
                    NearMiss{"hsud/hsud_no_pol.xlsx",
                             "HSUD: sheet \"Rates\": no cell holds \"POL\""},
                    NearMiss{"hapag/hapag_no_area_from.xlsx",
                             "HAPAG: sheet \"Quotation\": no cell holds "
                             "\"Area From\""}),
    test::namedByFixture);

// Every OOCL fixture that the OOCL converter converts is recognised as OOCL,
// so `convert auto` gives the named converter's outcome on it. (A sheet whose
// marks are there but whose lines are faulty is recognised too, and fails as
// the named converter does.)
TEST(Recognition, WhatTheOoclConverterConvertsIsOocl) {
    const PortCodeTable ports = test::kOoclFixtures.ports();
    std::size_t converted = 0;
    for (const auto& entry : std::filesystem::directory_iterator(test::kCarrierFixtures / "oocl")) {
        const std::string name = entry.path().filename().string();
        // Other workbooks can lie in this folder, such as the port table; only names with this
        // prefix are taken as rate sheets.
        if (!name.starts_with("oocl_")) continue;
        // Opening stays outside the try block, so a fixture that cannot be read fails the test
        // instead of being skipped as not convertible.
        const auto book = workbook::openWorkbook(entry.path());
        try {
            // The result is dropped on purpose: all that matters is whether the conversion throws.
            convertOocl(book, ports);
        } catch (const std::exception&) {
            continue;
        }
        ++converted;
        const Recognition answer = recognise(book, name);
        // This looks at the settled carrier with the file name given. The same four fixtures are
        // held to a sole fit without a name in EveryCarrier.
        EXPECT_EQ(answer.carrier(), Carrier::OOCL) << name << joined(answer.reasons);
    }
    // Without this count the test would pass even if every conversion threw and nothing was
    // compared. A new convertible fixture in the folder means raising it.
    EXPECT_EQ(converted, 4u);  // realistic, its LibreOffice copy, no pairs, SB Rates not first
}

TEST(Recognition, ANameOnlyBreaksATie) {
    // A workbook with an HSUD first sheet and the MSC sheets behind it fits both.
    const auto hsud = workbook::openWorkbook(test::kCarrierFixtures / "hsud/hsud_realistic.xlsx");
    const auto msc = workbook::openWorkbook(test::kCarrierFixtures / "msc/msc_rates.xlsx");
    std::vector<workbook::Sheet> sheets;
    sheets.push_back(hsud.sheet(0));
    // Starts at 1 because the HSUD sheet takes the place of MSC's first one. The number of sheets
    // stays that of the MSC workbook, which matters as MSC refuses a workbook with five sheets.
    for (std::size_t i = 1; i < msc.sheetCount(); ++i) sheets.push_back(msc.sheet(i));
    // The sheets are copied in, not moved, because sheets.size() is read in the same call and the
    // order in which arguments are evaluated is not fixed.
    const workbook::Workbook both(sheets, workbook::DateSystem::Excel1900,
                                  std::vector<std::vector<std::string>>(sheets.size()));

    // This name mentions no carrier, so the tie stays open: both are listed as fitting, but none
    // is settled.
    const Recognition unnamed = recognise(both, "rates week 12.xlsx");
    EXPECT_EQ(unnamed.fitting, (std::vector<Carrier>{Carrier::HSUD, Carrier::MSC}));
    EXPECT_FALSE(unnamed.carrier());
    EXPECT_NE(unnamed.explanation().find("several carriers fit (HSUD, MSC)"), std::string::npos)
        << unnamed.explanation();
    EXPECT_EQ(recognise(both, "MSC rates week 12.xlsx").carrier(), Carrier::MSC);
    // A name that mentions both fitting carriers settles nothing.
    EXPECT_FALSE(recognise(both, "msc and hsud.xlsx").carrier());
    // A name alone never makes a carrier fit.
    const auto other = workbook::openWorkbook(test::kCarrierFixtures / "robot/ten_rows.xlsx");
    EXPECT_FALSE(recognise(other, "hyundai.xlsx").carrier());
}

// Our outputs, written by the converters themselves from the fixtures.
TEST(Recognition, OurOutputsAreOursAndNoCarrier) {
    test::TempFolder folder;
    // Each label tells the expected kind and marks failure messages; it never becomes part of the
    // saved file's name.
    std::vector<std::pair<std::string, workbook::NewWorkbook>> outputs;
    {
        const auto book =
            workbook::openWorkbook(test::kCarrierFixtures / "hyundai/hyundai_rates.xlsx");
        auto c = convertHyundai(book.sheet(0), book.dateSystem());
        // The outputs are moved out of the conversion result, so it must not be read afterwards;
        // the block ends its life right away.
        outputs.emplace_back("hyundai_Filled", std::move(c.filled));
        outputs.emplace_back("hyundai_CubicValues", std::move(c.cubicValues));
    }
    {
        const auto book = test::kOoclFixtures.open("oocl_realistic.xlsx");
        auto c = convertOocl(book, test::kOoclFixtures.ports());
        outputs.emplace_back("oocl_Filled", std::move(c.filled));
        outputs.emplace_back("oocl_CubicValues", std::move(c.cubicValues));
    }
    {
        const auto book = test::kHsudFixtures.open("hsud_realistic.xlsx");
        auto c = convertHsud(book.sheet(0), test::kHsudFixtures.ports());
        outputs.emplace_back("hsud_CubicValues", std::move(c.cubicValues));
    }
    {
        const auto book = test::kHapagFixtures.open("hapag_rates.xlsx");
        auto c = convertHapag(book.sheet(0), test::kHapagFixtures.ports());
        outputs.emplace_back("hapag_CubicValues", std::move(c.cubicValues));
    }
    {
        const auto book = test::kMscFixtures.open("msc_rates.xlsx");
        auto c = convertMsc(book, test::kMscFixtures.ports());
        outputs.emplace_back("msc_Filled", std::move(c.filled));
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& [name, output] = outputs[i];
        // Renamed, so the name cannot be what tells.
        const auto path = folder.path() / ("week 12 (" + std::to_string(i) + ").xlsx");
        // Saving and reopening puts the real written file before recognise, not the workbook still
        // in memory.
        output.save(path);
        const Recognition answer =
            recognise(workbook::openWorkbook(path), path.filename().string());
        // Any label that does not end in "_Filled" counts as CubicValues, so a new entry above
        // must follow these endings.
        const OwnOutput expected =
            name.ends_with("_Filled") ? OwnOutput::Filled : OwnOutput::CubicValues;
        EXPECT_EQ(answer.ownOutput, expected) << name;
        EXPECT_TRUE(answer.fitting.empty()) << name;
        EXPECT_NE(answer.explanation().find("of ours"), std::string::npos) << name;
    }
}

TEST(Recognition, OwnOutputNames) {
    for (const char* name : {"HMM_Filled.xls", "HMM_CubicValues.xls", "msc_Cubicval.xlsx",
                             "HMM_Filled_updated.xls", "old_updated.xls"})
        EXPECT_TRUE(hasOwnOutputName(name)) << name;
    // The first two after HMM.xls hold the telling words but no stem and underscore before them;
    // rates_2021 has the underscore but another ending.
    for (const char* name : {"HMM.xls", "Filled.xlsx", "cubicvalues.xlsx", "rates_2021.xlsx"})
        EXPECT_FALSE(hasOwnOutputName(name)) << name;
}

// Workbooks of every other kind fit no carrier, and each carrier says why.
TEST(Recognition, OtherWorkbooksFitNoCarrier) {
    const auto files = workbook::corpus::kCorpus / "files";
    // Must come before the loop, since directory_iterator throws when the folder does not exist.
    RATEDESK_NEEDS_CORPUS(files);
    std::size_t read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(files)) {
        // Held in an optional so that only the opening sits in the try block; an exception from
        // recognise still fails the test.
        std::optional<workbook::Workbook> book;
        try {
            book = workbook::openWorkbook(entry.path());
        } catch (const std::exception&) {
            continue;  // the readers' own tests cover what they refuse
        }
        ++read;
        const Recognition answer = recognise(*book, entry.path().filename().string());
        EXPECT_TRUE(answer.fitting.empty()) << entry.path() << joined(answer.reasons);
        // A workbook taken for one of our outputs must still fit no carrier, but its number of
        // reasons is left open.
        if (!answer.ownOutput) {
            EXPECT_EQ(answer.reasons.size(), carrierDeclarations().size()) << entry.path();
        }
    }
    // Keeps the skipping above from emptying the test: at least 101 workbooks must have been read.
    EXPECT_GT(read, 100u);
}

}  // namespace
}  // namespace ratedesk
