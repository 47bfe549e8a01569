#pragma once

#include <span>
#include <string_view>

namespace ratedesk::cli {

// "convert NAME FILE", "compare OLD NEW", "feed FILE" and whatever else the
// tool table lists: the tool runs as from its button, the named files
// answering its file dialogs in order. Prints {"path", "record"} (plus what
// the result adds, such as "unresolved") on stdout, boxes as "Title: Text"
// lines on stderr. Exit code 0, 1 when the tool failed, 2 for a usage error.
int toolCommand(std::string_view command, std::span<const std::string_view> args);

// True when the tool table has a command of that name.
bool isToolCommand(std::string_view command);

}  // namespace ratedesk::cli
