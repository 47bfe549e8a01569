#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

namespace ratedesk {

// Tells the user why a window could not be built: on stderr and in a
// critical box.
void reportStartupProblem(const std::string& message);

// The shape of every window's execute: builds the window on the running
// application object (or on one made from argc/argv), shows it and runs the
// event loop until it ends, then hands the window to finished. A window that
// cannot be built is reported and finished is not called.
void runWindow(int& argc, char** argv, const std::function<std::unique_ptr<QWidget>()>& build,
               const std::function<void(QWidget&)>& finished = {});

}  // namespace ratedesk
