/*
 * Turns the program's arguments into one command and that command's result into the exit code.
 * main sets up the standard streams and the UTF-8 arguments, then starts the desktop program if
 * there are no arguments and the GUI is built in; otherwise it passes the first argument and the
 * rest to runCommand. That picks the handler, and a UsageError thrown on the way ends in
 * usageError, which gives 2. A command's exit code goes through WatchedStdout before main returns
 * it.
 */
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#ifdef RATEDESK_WITH_GUI
#include "app/gui/Startup.h"
#endif
#include "app/jobs/ToolTable.h"
#include "app/system/SystemServices.h"
#include "cli/Arguments.h"
#include "cli/ChangesCommand.h"
#include "cli/CheckCommand.h"
#include "cli/DumpCommand.h"
#include "cli/LogCommand.h"
#include "cli/Output.h"
#include "cli/ToolCommand.h"
#include "cli/Usage.h"
#include "workbook/writer/ReplacingFile.h"

namespace ratedesk::cli {

std::string usageText() {
    // toolUsage() is joined between two literals with nothing added, so its text has to end with a
    // newline or the first "convert" line would run on from it.
    return "usage: ratedesk                 start the desktop program\n"
           "       ratedesk --help | --version\n"
           "tools (FILE answers the tool's file dialog; outputs go beside it):\n" +
           toolUsage() +
           "  ratedesk convert auto FILE                  the converter whose layout FILE has\n"
           "  ratedesk convert CARRIER|auto FILE|FOLDER... [--recursive] [--json]\n"
           "      every sheet its own job, side by side; folders one level deep (--recursive:\n"
           "      all), our own outputs skipped; a summary table, or with --json one object per\n"
           "      sheet a line and a totals line\n"
           "other commands:\n"
           "  ratedesk check FILLED [CUBICVALUES] [--json] [--today YYYY-MM-DD] [--report "
           "FILE.html]\n"
           "                                            what the rate import would refuse, one "
           "problem a line\n"
           "  ratedesk changes OLD_FILLED NEW_FILLED [--json] [--report FILE.html]\n"
           "                                            what changed from one conversion to the "
           "next\n"
           "  ratedesk dump FILE [--sheet N | --sheet-name NAME] [--summary]\n"
           "  ratedesk log [--pending | --retry] [--all]  latest job-log records (50; --all: "
           "every one),\n"
           "                                            one JSON object a line\n";
}

// Hands the code back instead of exiting, so runCommand can return it directly and main still
// reaches out.finish.
int usageError(const std::string& message) {
    std::cerr << "ratedesk: " << oneLine(message) << "\n" << usageText();
    return 2;
}

// One command, its usage errors turned into the usage text and exit code 2.
int runCommand(std::string_view command, std::span<const std::string_view> rest) {
    try {
        if (command == "--help" || command == "-h" || command == "help") {
            requireNothingAfter(command, rest);
            std::cout << usageText();
            return 0;
        }
        if (command == "--version") {
            requireNothingAfter(command, rest);
            std::cout << "ratedesk " << RATEDESK_VERSION << "\n";
            return 0;
        }
        // The tool table is asked first: a tool listed there as "check" or "log" would hide the
        // command of that name below.
        if (isToolCommand(command)) return toolCommand(command, rest);
        if (command == "changes") return changesCommand(rest);
        if (command == "check") return checkCommand(rest);
        if (command == "dump") return dumpCommand(rest);
        if (command == "log") return logCommand(rest);
        return usageError("unknown command " + std::string(command));
    } catch (const UsageError& e) {
        return usageError(e.what());
    }
}

}  // namespace ratedesk::cli

int main(int argc, char** argv) {
    using namespace ratedesk::cli;
    ratedesk::useBinaryStandardStreams();
    const ratedesk::ConsoleText console;
    const std::vector<std::string> utf8Args = ratedesk::programArguments(argc, argv);
    // The views point into utf8Args, which must stay alive and unchanged until the command is
    // done. The first entry is skipped; with no entries the range starts at begin(), as begin() +
    // 1 would lie past the end.
    const std::vector<std::string_view> args(utf8Args.begin() + (utf8Args.empty() ? 0 : 1),
                                             utf8Args.end());
#ifdef RATEDESK_WITH_GUI
    if (args.empty()) {
        // This path returns before the same call further down, so it makes its own.
        ratedesk::workbook::finishInterruptedCommits(".");
        return ratedesk::auth(argc, argv);
    }
#else
    if (args.empty()) return usageError("this build has no desktop program; give a command");
#endif
    // Both builds have returned on an empty list by now, so front() has an element. With a single
    // argument, rest is empty.
    const std::string_view command = args.front();
    const std::span<const std::string_view> rest(args.begin() + 1, args.end());
    // A save a kill cut between its renames is finished where the program starts.
    ratedesk::workbook::finishInterruptedCommits(".");
    // Whatever the command, output that did not get out is a failure.
    WatchedStdout out;
    // runCommand is an argument of finish, so the command has ended before finish starts. A
    // command with a leading dash, such as --version, is passed on as an empty name.
    return out.finish(command.starts_with("-") ? "" : command, runCommand(command, rest));
}
