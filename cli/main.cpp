#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/gui/Startup.h"
#include "cli/ConvertCommand.h"
#include "cli/DumpCommand.h"
#include "cli/LogCommand.h"
#include "cli/Usage.h"

namespace ratedesk::cli {

int usageError(const std::string& message) {
    std::cerr
        << "ratedesk: " << message << "\n"
        << "usage: ratedesk                 start the desktop program\n"
        << "       ratedesk convert CARRIER FILE  convert a rate sheet (carriers: hyundai)\n"
        << "       ratedesk dump FILE [--sheet N | --sheet-name NAME] [--summary]\n"
        << "       ratedesk log [--pending]  latest job-log records, one JSON object a line\n";
    return 2;
}

}  // namespace ratedesk::cli

int main(int argc, char** argv) {
    using namespace ratedesk::cli;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) return ratedesk::auth(argc, argv);
    const std::string_view command = args.front();
    const std::span<const std::string_view> rest(args.begin() + 1, args.end());
    if (command == "convert") return convertCommand(rest);
    if (command == "dump") return dumpCommand(rest);
    if (command == "log") return logCommand(rest);
    return usageError("unknown command " + std::string(command));
}
