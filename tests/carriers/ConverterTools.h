#pragma once

// The converter tools that fail by throwing, as their shared tests drive
// them: ConverterToolsTest.cpp runs some suites for each tool named in a
// table; each carrier's own file instantiates ConverterToolFailure with its
// failures and, for the tools that mark unresolved ports, MarkingToolRun
// with its runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "dialogs/Dialogs.h"
#include "routines/HapagTool.h"
#include "routines/HsudTool.h"
#include "routines/HyundaiTool.h"
#include "routines/OoclTool.h"
#include "routines/ToolResult.h"
#include "tests/carriers/ToolFolder.h"

namespace ratedesk::test {

struct ConverterTool {
    const char* name;  // names the cases
    std::filesystem::path fixtures;
    const char* portTable;  // in fixtures; nullptr: the tool reads none
    const char* sheet;      // a fixture the tool converts
    std::string stem;       // the chosen sheet's name without extension, and so the outputs'
    std::string dialogTitle;
    const char* textFile;  // the name a failure case's text file, no workbook, is chosen under
    std::function<void(Dialogs&)> run;

    std::string filled() const { return stem + "_Filled.xls"; }
    std::string cubicValues() const { return stem + "_CubicValues.xls"; }
};

inline void PrintTo(const ConverterTool& tool, std::ostream* os) { *os << tool.name; }

inline ConverterTool hsudTool() {
    return {.name = "HSUD",
            .fixtures = kCarrierFixtures / "hsud",
            .portTable = "port_codes.xlsx",
            .sheet = "hsud_base.xlsx",
            .stem = "SUD",
            .dialogTitle = "Select HSUD Excel Sheet",
            .textFile = "SUD.xls",
            .run = [](Dialogs& dialogs) { Excel_HSUD(dialogs); }};
}
inline ConverterTool ooclTool() {
    return {.name = "OOCL",
            .fixtures = kCarrierFixtures / "oocl",
            .portTable = "port_codes.xlsx",
            .sheet = "oocl_realistic.xlsx",
            .stem = "OOCL",
            .dialogTitle = "Select OOCL excel file",
            .textFile = "OOCL.xlsx",
            .run = [](Dialogs& dialogs) { Excel_OOCL(dialogs); }};
}
inline ConverterTool hapagTool() {
    return {.name = "HAPAG",
            .fixtures = kCarrierFixtures / "hapag",
            .portTable = "port_codes.xlsx",
            .sheet = "hapag_rates.xlsx",
            .stem = "hapag",
            .dialogTitle = "Select HAPAG Excel Sheet",
            .textFile = "rates.xlsx",
            .run = [](Dialogs& dialogs) { Excel_HAPAG(dialogs); }};
}
inline ConverterTool hyundaiTool() {
    return {.name = "Hyundai",
            .fixtures = kCarrierFixtures / "hyundai",
            .portTable = nullptr,
            .sheet = "hyundai_rates.xlsx",
            .stem = "HMM",
            .dialogTitle = "Select Hyundai Excel Sheet",
            .textFile = "notes.xls",
            .run = [](Dialogs& dialogs) { Excel_Hyunday(dialogs); }};
}

// The tool's fixtures, its port table in the working folder where it reads one.
class ConverterToolTest : public ToolFolder, public testing::WithParamInterface<ConverterTool> {
  protected:
    ConverterToolTest() : ToolFolder(GetParam().fixtures) {}
    const ConverterTool& tool() const { return GetParam(); }
    void fixturePortTable() const {
        if (tool().portTable) portTable(fixtures_ / tool().portTable);
    }
    std::filesystem::path fixtureSheet() const {
        return source(tool().sheet,
                      tool().stem + std::filesystem::path(tool().sheet).extension().string());
    }
};

enum class PortTable { Fixture, Missing, NotAWorkbook, NumberInColumnE };

// A run that fails before anything is written.
struct ToolFailure {
    const char* name;
    const char* fixture;  // nullptr: a text file that is no workbook; "": the dialog is cancelled
    PortTable table;
    const char* cause;  // part of what()
};

inline void PrintTo(const ToolFailure& c, std::ostream* os) { *os << c.name; }

// Instantiated with testing::Combine of one tool and its failures.
class ConverterToolFailure
    : public ToolFolder,
      public testing::WithParamInterface<std::tuple<ConverterTool, ToolFailure>> {
  protected:
    ConverterToolFailure() : ToolFolder(std::get<0>(GetParam()).fixtures) {}
};

inline std::string failureName(
    const testing::TestParamInfo<ConverterToolFailure::ParamType>& info) {
    return std::get<1>(info.param).name;
}

// A converter that marks unresolved ports (HSUD, OOCL), with its result.
struct MarkingTool {
    const char* name;
    std::filesystem::path fixtures;  // holding the port table the runs read
    std::function<MismatchResult(Dialogs&)> run;
};

inline void PrintTo(const MarkingTool& tool, std::ostream* os) { *os << tool.name; }

inline MarkingTool hsudMarking() {
    return {"HSUD", kCarrierFixtures / "hsud",
            [](Dialogs& d) -> MismatchResult { return Excel_HSUD(d); }};
}
inline MarkingTool ooclMarking() {
    return {"OOCL", kCarrierFixtures / "oocl",
            [](Dialogs& d) -> MismatchResult { return Excel_OOCL(d); }};
}

// A run of a marking converter on one of its fixtures, with everything it
// must show, save and return.
struct MarkingRun {
    const char* name;
    const char* sheet;   // the fixture chosen
    const char* source;  // its name in the rates folder
    MismatchResult result;
    std::vector<std::string> transcript;
    std::size_t boxes;
    std::string details;  // of the first box
    // The rates folder while the warning was open; empty: no warning.
    std::vector<std::string> atWarning;
    // The carrier's own check of the outputs saved in the rates folder.
    std::function<void(const std::filesystem::path& rates)> expectSaved;
};

inline void PrintTo(const MarkingRun& run, std::ostream* os) { *os << run.name; }

// Instantiated with testing::Combine of one marking tool and its runs.
class MarkingToolRun : public ToolFolder,
                       public testing::WithParamInterface<std::tuple<MarkingTool, MarkingRun>> {
  protected:
    MarkingToolRun() : ToolFolder(std::get<0>(GetParam()).fixtures) {}
};

inline std::string runName(const testing::TestParamInfo<MarkingToolRun::ParamType>& info) {
    return std::get<1>(info.param).name;
}

}  // namespace ratedesk::test
