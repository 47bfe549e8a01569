// What changed between two conversions of one sheet, for every carrier: the
// same sheet before and after planted changes (a rate up, a rate down, a
// date moved, a lane dropped, a lane added, a lane left alone), converted by
// the carrier's own converter and read back from the saved workbooks.
// Refusals: different carriers, files that are no conversions of ours.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "changes/ChangeFiles.h"
#include "changes/ChangeTexts.h"
#include "template/RateTemplate.h"
#include "tests/changes/Conversions.h"
#include "tests/support/TempFolder.h"
#include "workbook/NumberText.h"
#include "workbook/writer/NewWorkbook.h"

namespace ratedesk::changes {
namespace {

namespace fs = std::filesystem;

// "rate up CNNGB>AUMEL 20GP +100": what a change is, in a few words.
std::string brief(const LaneChange& change) {
    const ConversionLine& line = change.after ? *change.after : *change.before;
    std::string text =
        std::string(changeKindName(change.kind)) + " " + workbook::plainValueText(line.cell(0)) +
        ">" + workbook::plainValueText(line.cell(1)) + " " + workbook::plainValueText(line.cell(6));
    if (change.change) text += " " + workbook::plainNumberText(*change.change);
    return text;
}

std::vector<std::string> briefs(const ConversionChanges& changes) {
    std::vector<std::string> out;
    for (const LaneChange& change : changes.changes) out.push_back(brief(change));
    return out;
}

struct PlantedCase {
    const char* carrier;
    Carrier told;
    std::size_t lines;  // in each conversion
    std::vector<std::string> changes;
};

void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.carrier; }

class PlantedChanges : public testing::TestWithParam<PlantedCase> {
  protected:
    test::TempFolder folder_;
};

TEST_P(PlantedChanges, AreFoundExactly) {
    const PlantedCase& c = GetParam();
    const test::PlantedPair pair = test::convertPlanted(c.carrier, folder_.path());
    const ComparedFiles compared = compareFiles(pair.before, pair.after);
    EXPECT_EQ(compared.changes.carrier, c.told);
    EXPECT_EQ(compared.changes.oldLines, c.lines);
    EXPECT_EQ(compared.changes.newLines, c.lines);
    EXPECT_EQ(briefs(compared.changes), c.changes);
    EXPECT_EQ(fs::path(compared.before.cubicValuesPath).parent_path(), folder_.path());
}

TEST_P(PlantedChanges, NoneBetweenAConversionAndItself) {
    const PlantedCase& c = GetParam();
    const test::PlantedPair pair = test::convertPlanted(c.carrier, folder_.path());
    for (const std::string& path : {pair.before, pair.after}) {
        const ComparedFiles compared = compareFiles(path, path);
        EXPECT_TRUE(compared.changes.changes.empty()) << path;
        EXPECT_EQ(compared.changes.oldLines, c.lines);
    }
}

// Rates are paired by lane, not by row: the dropped and the added lane move
// the rows below them, and the rest still pair.
INSTANTIATE_TEST_SUITE_P(
    EveryCarrier, PlantedChanges,
    testing::Values(PlantedCase{"hyundai",
                                Carrier::Hyundai,
                                15,
                                {"rate up CNQDG>AUEC 20Gp 100", "rate down KRPUS>AUEC 20Gp -100",
                                 "validity JPTYO>AUEC 20Gp", "validity JPTYO>AUEC 40Gp",
                                 "validity JPTYO>AUEC 40Hc", "new lane HKHKG>AUEC 20Gp",
                                 "new lane HKHKG>AUEC 40Gp", "new lane HKHKG>AUEC 40Hc",
                                 "dropped lane CNNGB>AUEC 20Gp", "dropped lane CNNGB>AUEC 40Gp",
                                 "dropped lane CNNGB>AUEC 40Hc"}},
                    PlantedCase{"oocl",
                                Carrier::OOCL,
                                15,
                                {"rate up CNNGB>AUADL 20Gp 100", "rate down HKHKG>AUADL 20Gp -100",
                                 "validity CNSHA>AUFRE 20Gp", "validity CNSHA>AUFRE 40Gp",
                                 "validity CNSHA>AUFRE 40Hc", "new lane HKHKG>AUFRE 20Gp",
                                 "new lane HKHKG>AUFRE 40Gp", "new lane HKHKG>AUFRE 40Hc",
                                 "dropped lane CNNGB>AUFRE 20Gp", "dropped lane CNNGB>AUFRE 40Gp",
                                 "dropped lane CNNGB>AUFRE 40Hc"}},
                    // HSUD's dates are the agreement's: the date moved moves every line's.
                    // Its rates are text ("1,100.00"), compared as the numbers they read as.
                    PlantedCase{"hsud",
                                Carrier::HSUD,
                                5,
                                {"rate up CNNGB>AUBNE 20GP 100", "rate down CNSHA>AUSYD 20GP -100",
                                 "validity CNSHA>AUBNE 20GP", "validity CNNGB>AUBNE 20GP",
                                 "validity CNSHA>AUSYD 20GP", "validity CNNGB>AUSYD 40HC",
                                 "new lane CNNGB>Adelaide (AU) 20GP",
                                 "dropped lane CNSHA>Perth (AU) 20GP"}},
                    PlantedCase{"hapag",
                                Carrier::HAPAG,
                                5,
                                {"rate up CNNGB>AUMEL 20GP 100", "rate down KRPUS>AUMEL 20GP -100",
                                 "validity CNSHA>AUSYD 20GP", "new lane KRPUS>AUSYD 20GP",
                                 "dropped lane CNNGB>AUSYD 20GP"}},
                    // Five lines of the fourth sheet planted, five of the sixth untouched.
                    PlantedCase{"msc",
                                Carrier::MSC,
                                10,
                                {"rate up CNNGB>NLRTM 20GP 100", "rate down KRPUS>DEHAM 20GP -100",
                                 "validity CNNGB>DEHAM 20GP", "new lane CNSHA>DEHAM 20GP",
                                 "dropped lane CNSHA>NLRTM 20GP"}}),
    [](const auto& info) { return std::string(info.param.carrier); });

class Refusals : public testing::Test {
  protected:
    void expectRefused(const std::string& before, const std::string& after,
                       const std::string& cause) {
        try {
            compareFiles(before, after);
            ADD_FAILURE() << "compared " << before << " with " << after;
        } catch (const NotComparable& e) {
            EXPECT_NE(std::string(e.what()).find(cause), std::string::npos) << e.what();
        }
    }
    fs::path at(const std::string& name) const { return folder_.path() / name; }
    test::TempFolder folder_;
};

TEST_F(Refusals, ConversionsOfDifferentCarriers) {
    const auto hyundai = test::convertPlanted("hyundai", folder_.path());
    const auto oocl = test::convertPlanted("oocl", folder_.path());
    const auto hapag = test::convertPlanted("hapag", folder_.path());
    const auto msc = test::convertPlanted("msc", folder_.path());
    const auto hsud = test::convertPlanted("hsud", folder_.path());
    expectRefused(hyundai.before, oocl.after,
                  "hyundai_before_Filled.xls is a conversion of Hyundai and "
                  "oocl_after_Filled.xls one of OOCL: only two conversions of the same carrier "
                  "compare");
    expectRefused(hapag.before, msc.before, "of HAPAG and msc_before_Filled.xlsx one of MSC");
    expectRefused(hsud.after, hapag.after, "of HSUD and hapag_after_Filled.xls one of HAPAG");
}

TEST_F(Refusals, FilesThatAreNoConversionsOfOurs) {
    const auto hapag = test::convertPlanted("hapag", folder_.path());
    // A carrier's sheet under a Filled name, with a CubicValues beside it.
    fs::copy_file(test::kFixtures / "changes/hapag_before.xlsx", at("sheet_Filled.xlsx"));
    fs::copy_file(folder_.path() / "hapag_before_CubicValues.xls", at("sheet_CubicValues.xlsx"));
    expectRefused(at("sheet_Filled.xlsx").string(), hapag.after,
                  "sheet_Filled.xlsx: not a Filled workbook of ours: row 1 does not hold the rate "
                  "template's 25 headings (column 1 should read \"Origin\")");
    // A Filled workbook without its CubicValues, and one not named as ours.
    fs::copy_file(hapag.before, at("alone_Filled.xls"));
    expectRefused(hapag.before, at("alone_Filled.xls").string(),
                  "alone_Filled.xls: no CubicValues workbook beside it");
    fs::copy_file(hapag.before, at("renamed.xls"));
    expectRefused(at("renamed.xls").string(), hapag.after,
                  "renamed.xls: not a Filled workbook of ours: its name holds no \"_Filled\"");
    // The CubicValues of another conversion: more rates than lines.
    const auto msc = test::convertPlanted("msc", folder_.path());
    fs::copy_file(hapag.before, at("mixed_Filled.xls"));
    fs::copy_file(folder_.path() / "msc_before_Cubicval.xlsx", at("mixed_CubicValues.xls"));
    expectRefused(at("mixed_Filled.xls").string(), hapag.after,
                  "mixed_Filled.xls: its CubicValues workbook holds a rate in row 6, below the 5 "
                  "lines of the Filled workbook");
    // The headings, and lines no converter writes.
    workbook::NewWorkbook filled = makeFilledWorkbook();
    filled.setText(2, 1, "CNSHA");
    filled.setText(2, 7, "20 foot");
    filled.save(at("odd_Filled.xlsx"));
    workbook::NewWorkbook cubic;
    cubic.set(1, 1, 1000.0);
    cubic.save(at("odd_CubicValues.xlsx"));
    expectRefused(at("odd_Filled.xlsx").string(), hapag.after,
                  "odd_Filled.xlsx: its lines are in no converter's layout");
    // Fewer CubicValues rows than lines.
    fs::copy_file(hapag.before, at("short_Filled.xls"));
    cubic.save(at("short_CubicValues.xls"));
    expectRefused(at("short_Filled.xls").string(), hapag.after,
                  "short_Filled.xls: its CubicValues workbook holds 1 rows for 5 Filled lines");
}

// A conversion without lines is of no carrier that can be told; it compares
// with any, every lane of the other new or dropped.
TEST_F(Refusals, NoneForAConversionWithoutLines) {
    const auto hapag = test::convertPlanted("hapag", folder_.path());
    makeFilledWorkbook().save(at("empty_Filled.xls"));
    workbook::NewWorkbook().save(at("empty_CubicValues.xls"));
    const ComparedFiles compared = compareFiles(at("empty_Filled.xls").string(), hapag.before);
    EXPECT_EQ(compared.changes.carrier, Carrier::HAPAG);
    EXPECT_EQ(compared.changes.count(ChangeKind::NewLane), 5u);
    EXPECT_EQ(compared.changes.changes.size(), 5u);
}

// Within a lane, lines of equal validity pair first: a period dropped from
// a lane listed for two does not make the other look changed.
TEST(Pairing, SameValidityFirstThenInOrder) {
    const auto line = [](std::size_t row, const char* start, double rate) {
        ConversionLine l;
        l.filledRow = row;
        for (auto& cell : l.cells) cell = std::string();
        l.cells[0] = std::string("CNSHA");
        l.cells[1] = std::string("AUMEL");
        l.cells[6] = std::string("20GP");
        l.cells[kStartColumn] = std::string(start);
        l.rate = rate;
        return l;
    };
    Conversion before{Carrier::HAPAG,
                      workbook::DateSystem::Excel1900,
                      {line(2, "2021-03-01", 1000), line(3, "2021-04-01", 1200)}};
    Conversion after{Carrier::HAPAG,
                     workbook::DateSystem::Excel1900,
                     {line(2, "2021-04-01", 1200), line(3, "2021-05-01", 1300)}};
    const ConversionChanges changes = compareConversions(before, after, "a", "b");
    // April pairs with April, unchanged; March's 1000 with May's 1300.
    ASSERT_EQ(changes.changes.size(), 2u);
    EXPECT_EQ(changes.changes[0].kind, ChangeKind::RateUp);
    EXPECT_EQ(changes.changes[0].before->filledRow, 2u);
    EXPECT_EQ(changes.changes[0].after->filledRow, 3u);
    EXPECT_EQ(changes.changes[0].change, 300.0);
    EXPECT_EQ(changes.changes[0].percent, 30.0);
    EXPECT_EQ(changes.changes[1].kind, ChangeKind::Validity);
}

TEST(Rates, TextThatReadsAsANumberIsThatNumber) {
    EXPECT_EQ(rateNumber(std::string("1,250.00")), 1250.0);
    EXPECT_EQ(rateNumber(1250.0), 1250.0);
    EXPECT_EQ(rateNumber(std::string(" 900 ")), 900.0);
    EXPECT_FALSE(rateNumber(std::string("ON REQUEST")));
    EXPECT_FALSE(rateNumber(std::string("")));
    EXPECT_FALSE(rateNumber(std::string("12abc")));
}

}  // namespace
}  // namespace ratedesk::changes
