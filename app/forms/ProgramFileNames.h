#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace ratedesk {

// Where the program file name is read from, as Qt opens it (see programFile).
QString programFilePath(std::string_view name);

// The same for messages: the installed file's path, or name and the working
// directory it was looked for in.
std::string programFileWhere(std::string_view name);

}  // namespace ratedesk
