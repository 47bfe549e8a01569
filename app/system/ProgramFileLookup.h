#pragma once

#include <filesystem>
#include <string_view>

namespace ratedesk {

// The program's own files, the forms and the icon, are read from the
// working directory, as users keep them beside their port-code table; a
// program started from a desktop menu runs in the home folder, so they are
// looked for next in the folder installed with the program
// (`installedDataFolder`). The port-code table is the users' and stays in
// the working directory only.

// name in the working directory when it is there, else in the installed
// folder when it is there, else name itself (the working directory's, for
// the error that follows).
std::filesystem::path programFile(std::string_view name);

}  // namespace ratedesk
