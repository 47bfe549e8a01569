/*
 * Pins how the path of a source file becomes the paths of its two output workbooks. There are
 * three naming schemes: the converters cut the file name at its first dot, the comparison does the
 * same but carries a part of the old ending over, and MSC takes a fixed number of characters off
 * the end. In all three the folder part must come through unchanged, and a name too short or
 * without the needed dot is an OutputNameError.
 */
#include <gtest/gtest.h>

#include "template/ConversionError.h"
#include "template/OutputNames.h"

namespace ratedesk {
namespace {

// One row shape serves all three schemes. Each test compares just the fields its functions yield;
// the MSC rows leave fileName empty.
struct NamesCase {
    const char* source;
    const char* base;
    const char* fileName;
    const char* filled;
    const char* cubicValues;
};

TEST(OutputNames, ConverterNamesCutTheFileNameAtItsFirstDot) {
    // Dots in folders do not count, with either kind of slash: "C:/Rates/2021.03/HMM.March.xls"
    // keeps 2021.03 and is cut to HMM. A name without a dot stays whole. ".hidden.xls" begins with
    // its first dot, so its base is the bare folder and the output is "_Filled.xls".
    const NamesCase cases[] = {
        {"C:/Rates/2021.03/HMM.March.xls", "C:/Rates/2021.03/HMM", "HMM",
         "C:/Rates/2021.03/HMM_Filled.xls", "C:/Rates/2021.03/HMM_CubicValues.xls"},
        {"C:/Users/j.doe/HMM.xls", "C:/Users/j.doe/HMM", "HMM", "C:/Users/j.doe/HMM_Filled.xls",
         "C:/Users/j.doe/HMM_CubicValues.xls"},
        {"C:/Rates/HMM", "C:/Rates/HMM", "HMM", "C:/Rates/HMM_Filled.xls",
         "C:/Rates/HMM_CubicValues.xls"},
        {"C:\\Rates\\v1.2\\HMM.2021.xls", "C:\\Rates\\v1.2\\HMM", "HMM",
         "C:\\Rates\\v1.2\\HMM_Filled.xls", "C:\\Rates\\v1.2\\HMM_CubicValues.xls"},
        {"rates.xls", "rates", "rates", "rates_Filled.xls", "rates_CubicValues.xls"},
        {"/home/desk/in.d/old rates.final.xls", "/home/desk/in.d/old rates", "old rates",
         "/home/desk/in.d/old rates_Filled.xls", "/home/desk/in.d/old rates_CubicValues.xls"},
        {"/srv/a.b/.hidden.xls", "/srv/a.b/", "", "/srv/a.b/_Filled.xls",
         "/srv/a.b/_CubicValues.xls"},
    };
    for (const NamesCase& c : cases) {
        // The rows share the same check lines, so the trace tells which source failed.
        SCOPED_TRACE(c.source);
        EXPECT_EQ(outputBase(c.source), c.base);
        EXPECT_EQ(converterFileName(c.source), c.fileName);
        const OutputNames names = converterOutputNames(c.source);
        EXPECT_EQ(names.filled, c.filled);
        EXPECT_EQ(names.cubicValues, c.cubicValues);
    }
}

TEST(OutputNames, ComparisonNamesTakeTheTextAfterTheFirstDot) {
    // The new ending is the text between the first dot and the next one: "HMM.March.xls" ends in
    // ".March", not in ".xls" or ".March.xls". For "HMM." that text is empty and the output name
    // ends in the dot.
    const NamesCase cases[] = {
        {"C:/rates/jan.xls", "C:/rates/jan", "jan", "C:/rates/jan_Filled_updated.xls",
         "C:/rates/jan_CubicValues_updated.xls"},
        {"HMM.March.xls", "HMM", "HMM", "HMM_Filled_updated.March",
         "HMM_CubicValues_updated.March"},
        {"C:/x.y/old rates.final.xls", "C:/x.y/old rates", "old rates",
         "C:/x.y/old rates_Filled_updated.final", "C:/x.y/old rates_CubicValues_updated.final"},
        {"HMM.", "HMM", "HMM", "HMM_Filled_updated.", "HMM_CubicValues_updated."},
    };
    for (const NamesCase& c : cases) {
        SCOPED_TRACE(c.source);
        const OutputNames names = comparisonOutputNames(c.source);
        EXPECT_EQ(names.filled, c.filled);
        EXPECT_EQ(names.cubicValues, c.cubicValues);
    }
}

TEST(OutputNames, ComparisonFailsForAFileNameWithoutDot) {
    // The folder's "." does not count.
    EXPECT_THROW(comparisonOutputNames("C:/Users/j.doe/HMM"), OutputNameError);
    // The error comes from the extension step on its own as well, not just from the building of
    // both names.
    EXPECT_THROW(comparisonExtension("HMM"), OutputNameError);
}

TEST(OutputNames, MscBaseDropsTheLastFiveCharacters) {
    // The cut counts characters and does not look for a dot: "HMM.xlsx" loses ".xlsx", but
    // "HMM.xls" loses "M.xls" and leaves "HM". "Taé.xé" has six characters, so "T" remains.
    // "a.xls" has exactly five, the shortest name allowed, and leaves an empty name in its folder.
    const NamesCase cases[] = {
        {"HMM.xlsx", "HMM", "", "HMM_Filled.xlsx", "HMM_Cubicval.xlsx"},
        {"HMM.xls", "HM", "", "HM_Filled.xlsx", "HM_Cubicval.xlsx"},
        {"C:/Rates/MSC rates.xlsx", "C:/Rates/MSC rates", "", "C:/Rates/MSC rates_Filled.xlsx",
         "C:/Rates/MSC rates_Cubicval.xlsx"},
        // Characters, not bytes: "é" is two bytes in UTF-8.
        {"Tarifé.xlsx", "Tarifé", "", "Tarifé_Filled.xlsx", "Tarifé_Cubicval.xlsx"},
        {"Taé.xé", "T", "", "T_Filled.xlsx", "T_Cubicval.xlsx"},
        {"C:/Rates/a.xls", "C:/Rates/", "", "C:/Rates/_Filled.xlsx", "C:/Rates/_Cubicval.xlsx"},
    };
    for (const NamesCase& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(mscBase(c.source), c.base);
        const OutputNames names = mscOutputNames(c.source);
        EXPECT_EQ(names.filled, c.filled);
        EXPECT_EQ(names.cubicValues, c.cubicValues);
    }
}

// Cutting five characters from a shorter file name would cut into the folder
// and write the outputs somewhere else entirely.
TEST(OutputNames, MscBaseNeverCutsIntoTheFolder) {
    // The file names here have three, four, three and no characters, all below the five that are
    // cut, although the first two paths as a whole are long enough.
    for (const char* source : {"C:/Rates/a.x", "C:\\Rates\\ab.x", "abc", ""}) {
        SCOPED_TRACE(source);
        EXPECT_THROW(mscBase(source), OutputNameError);
        EXPECT_THROW(mscOutputNames(source), OutputNameError);
    }
}

}  // namespace
}  // namespace ratedesk
