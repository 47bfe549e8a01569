#pragma once

#include <QIcon>

namespace ratedesk {

// The icon the program's windows carry, beside the forms.
inline constexpr const char* programIconFile = "Ondrel.ico";

// Every size the icon file holds; throws when it holds none Qt can read,
// naming the file and the working directory.
QIcon loadProgramIcon();

}  // namespace ratedesk
