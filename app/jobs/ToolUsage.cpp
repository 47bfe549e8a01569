#include "app/jobs/ToolTable.h"

namespace ratedesk {

std::string toolUsage() {
    std::string usage;
    for (const ToolEntry& entry : toolTable()) {
        if (entry.command.empty()) continue;
        std::string line = "ratedesk " + std::string(entry.command);
        if (!entry.commandName.empty()) line += " " + std::string(entry.commandName);
        for (const std::string_view file : entry.files) line += " " + std::string(file);
        for (const ToolOption& option : entry.options) {
            line += " [" + std::string(option.name);
            if (!option.valueName.empty()) line += " " + std::string(option.valueName);
            line += "]";
        }
        std::string about(entry.title);
        if (!entry.job) about += ", no record";
        if (!entry.tool) about += " (" + std::string(kNotAvailableText) + ")";
        usage +=
            "  " + line + std::string(line.size() < 44 ? 44 - line.size() : 1, ' ') + about + "\n";
        for (const ToolOption& option : entry.options)
            usage += "      " + std::string(option.name) + "  " + std::string(option.help) + "\n";
    }
    return usage;
}

std::string convertNames() {
    std::string names;
    for (const ToolEntry& entry : toolTable())
        if (entry.command == "convert")
            names += (names.empty() ? "" : ", ") + std::string(entry.commandName);
    return names;
}

}  // namespace ratedesk
