/*
 * Runs one conversion of one file for a named carrier. convertCommand looks the carrier up in the
 * table of carriers(), queues the file in a CliDialogs and has runJob call the carrier's tool with
 * those dialogs. The path and record of the outcome go to stdout as one JSON line, after a failure
 * too, and the cause then follows on stderr.
 */
#include "cli/ConvertCommand.h"

#include <exception>
#include <functional>
#include <iostream>
#include <string>

#include "app/jobs/JobLog.h"
#include "app/jobs/JobRun.h"
#include "app/jobs/Settings.h"
#include "cli/CliDialogs.h"
#include "cli/Usage.h"
#include "tools/HyundaiTool.h"

namespace ratedesk::cli {

namespace {

struct Carrier {
    std::string_view name;
    Job job;
    std::function<ToolResult(Dialogs&)> tool;
};

// Built on the first call and kept until the program ends, so the pointer convertCommand takes
// into the table stays valid. A carrier added here is also listed in the message for an unknown
// name.
const std::vector<Carrier>& carriers() {
    static const std::vector<Carrier> known{
        {"hyundai", Job::Hyundai, [](Dialogs& d) { return ToolResult(Excel_Hyunday(d)); }},
    };
    return known;
}

// The cause must stay one line on stderr, whatever text a cell held.
std::string oneLine(std::string_view cause) {
    std::string line;
    for (const char c : cause) {
        // Each line-breaking character becomes a backslash and a letter: "a", newline, "b" comes
        // out as the four characters a\nb. Other characters, tabs included, pass unchanged.
        switch (c) {
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            case '\v':
                line += "\\v";
                break;
            case '\f':
                line += "\\f";
                break;
            default:
                line += c;
        }
    }
    return line;
}

std::string carrierNames() {
    std::string names;
    for (const Carrier& c : carriers()) names += (names.empty() ? "" : ", ") + std::string(c.name);
    return names;
}

}  // namespace

int convertCommand(std::span<const std::string_view> args) {
    if (args.size() != 2) return usageError("convert needs a CARRIER and a FILE");
    const Carrier* carrier = nullptr;
    for (const Carrier& c : carriers())
        if (c.name == args[0]) carrier = &c;
    if (carrier == nullptr)
        return usageError("unknown carrier " + std::string(args[0]) + " (known: " + carrierNames() +
                          ")");
    if (args[1].empty()) return usageError("convert needs a FILE");

    try {
        const Settings settings = Settings::load();
        const auto log = openJobLog(settings);
        CliDialogs dialogs({std::string(args[1])}, std::cerr);
        JobEnvironment env = makeJobEnvironment(*log, dialogs, settings);
        const JobOutcome outcome =
            runJob(carrier->job, env, [&] { return carrier->tool(dialogs); });
        const nlohmann::json out = {{"path", outcome.path}, {"record", outcome.record}};
        // Indent -1 keeps the object on one line. The replace handler turns invalid UTF-8 into a
        // replacement character; by default dump would throw, and the result of a finished job
        // would not be printed.
        std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        if (outcome.succeeded) return 0;
        std::cerr << oneLine(outcome.cause) << '\n';
        return 1;
    } catch (const std::exception& e) {
        // Only the job log itself can end up here: runJob lets nothing escape.
        std::cerr << "ratedesk convert: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace ratedesk::cli
