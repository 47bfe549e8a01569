#pragma once

#include <QIcon>

namespace ratedesk {

// The icon the program's windows carry, beside the forms.
inline constexpr const char* programIconFile = "Ondrel.ico";

// Every size the icon file holds; throws when it holds none Qt can read,
// naming the file and the working directory.
QIcon loadProgramIcon();

// Gives every window of the program the icon (the gate, the main window,
// every box and dialog, the checker's windows): as the application's icon,
// which each window without one of its own takes, on the title bar and the
// taskbar button. Needs the application object. Throws as loadProgramIcon.
void useProgramIconForEveryWindow();

}  // namespace ratedesk
