#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/jobs/JobRun.h"
#include "carriers/Carriers.h"
#include "dialogs/Dialogs.h"
#include "dialogs/SourceDialogs.h"
#include "robot/feeding/RobotEnvironment.h"
#include "routines/ToolResult.h"
#include "template/OutputNames.h"

namespace ratedesk {

// A tool of the table: a declared carrier's converter, or one of the others.
class ToolId {
  public:
    enum class Other { RateDifference, RateFeeding, CoordinateChecker };
    constexpr ToolId(Carrier carrier) : value_(carrier) {}
    constexpr ToolId(Other other) : value_(other) {}
    static const ToolId RateDifference;
    static const ToolId RateFeeding;
    static const ToolId CoordinateChecker;

    // The converter's carrier; none for the other tools.
    constexpr std::optional<Carrier> carrier() const {
        if (const Carrier* carrier = std::get_if<Carrier>(&value_)) return *carrier;
        return std::nullopt;
    }
    friend constexpr bool operator==(const ToolId&, const ToolId&) = default;

  private:
    std::variant<Carrier, Other> value_;
};
inline constexpr ToolId ToolId::RateDifference{ToolId::Other::RateDifference};
inline constexpr ToolId ToolId::RateFeeding{ToolId::Other::RateFeeding};
inline constexpr ToolId ToolId::CoordinateChecker{ToolId::Other::CoordinateChecker};

// How a tool is run from its button or its command.
enum class ToolRunKind {
    JobRun,       // timed, recorded, every failure one error box and a failure record
    OwnFailures,  // no record; the tool reports its own failures (MSC)
    OwnWindow,    // no record, no box; runs a window and event loop of its own
};

// What a tool may use while it runs.
struct ToolServices {
    Dialogs& dialogs;
    // The rate feeding robot's input and pause setting, kept for the life of
    // the program (one per run on the command line).
    RobotEnvironment& robot;
    // Command-line options of the tool's command ("--report" -> "page.html");
    // empty from a button.
    std::map<std::string, std::string, std::less<>> options;
    // How a converter opens the file its dialog gave.
    OpenChosen openChosen = openChosenWorkbook;
    // Where a converter saves its pair in place of its own names: a batch
    // keeps apart the pairs of sheets whose names coincide. None: its own.
    std::optional<OutputNames> outputs = std::nullopt;
};

// Opens the workbook already read for path by handing it over, once, so a
// sheet recognised before its job is not read twice; any other file, or the
// same one again, is opened as usual. No workbook read: always as usual.
OpenChosen handingOver(std::string path, std::optional<workbook::Workbook> read);

// A command-line option of a tool's command.
struct ToolOption {
    std::string_view name;       // "--dry-run"
    std::string_view valueName;  // "WxH"; empty: a flag
    std::string_view help;
};

using ToolRoutine = std::function<ToolResult(ToolServices&)>;

// What a converter's result counts in a batch's summary.
struct BatchCounts {
    long long lines = 0;
    long long unresolved = 0;  // cells left unresolved and marked
};
using BatchCounting = BatchCounts (*)(const ToolResult& result);

struct ToolEntry {
    ToolId id;
    std::string title;        // "Hyundai converter", for the usage text and boxes
    std::string_view button;  // object name in UserInterface.ui
    std::string_view tooltip;
    std::optional<Job>
        job;  // where its record goes and how it is made; none for MSC and the checker
    ToolRunKind run;
    // Command line: "convert NAME FILE", "compare OLD NEW", "feed FILE";
    // an empty command: the button only.
    std::string_view command;
    std::string_view commandName;             // NAME of "convert NAME ..."; empty otherwise
    std::span<const std::string_view> files;  // the files the tool's dialogs ask for, in order
    std::span<const ToolOption> options;
    // Empty until the tool exists, or in a table without the layer that
    // provides it: its button and command say so.
    ToolRoutine tool;
    // A converter's lines and unresolved cells, for a batch; null for the others.
    BatchCounting counts = nullptr;
};

// Every tool, in the order of the main window's buttons. A tool that is a
// window of its own (the coordinate checker) has its routine only in the
// desktop program's table, which the GUI makes with toolTableWith.
std::span<const ToolEntry> toolTable();

// A routine that a layer above provides for a tool of the table.
struct ProvidedRoutine {
    ToolId id;
    ToolRoutine tool;
};
// The table with the provided routines in place.
std::vector<ToolEntry> toolTableWith(std::span<const ProvidedRoutine> provided);
const ToolEntry& toolEntry(ToolId id);
// The carrier's converter.
const ToolEntry& converterEntry(Carrier carrier);
// The entry of "convert NAME" / "compare" / "feed"; null when none matches.
const ToolEntry* commandEntry(std::string_view command, std::string_view commandName);

// "Not available yet": the box and the command line's answer for a tool
// whose entry has no routine yet.
inline constexpr std::string_view kNotAvailableText = "Not available yet";

// Runs a tool the way its entry says: in a job run, unrecorded, or in its
// own window; a tool without a routine shows the information box
// "<title>" / "Not available yet". Nothing escapes; an own-window tool's
// failure is told on stderr only.
JobOutcome runTool(const ToolEntry& entry, JobEnvironment& env, ToolServices& services);

// The usage lines of the tool commands, from the table.
std::string toolUsage();
// "hyundai, oocl, ..." in table order.
std::string convertNames();

}  // namespace ratedesk
