#pragma once

// Everything the program shows on its own, for the tests that hold each of
// them to a rule on every platform (their icon): its top-level windows and
// its boxes, named for the test's trace.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/gui/CoordinateChecker.h"
#include "app/gui/QtDialogs.h"
#include "app/gui/Window.h"
#include "app/login/UI.h"

namespace ratedesk::test {

template <class T>
using Named = std::vector<std::pair<std::string, T>>;

// The gate's surroundings when nobody signs in: a sign-in service that is
// never asked.
inline LoginEnvironment idleGateEnvironment(JobLog& log) {
    return LoginEnvironment{
        .authBaseUrl = "http://127.0.0.1:9",
        .log = log,
        .machineId = [] { return std::string("0x1"); },
        .timestampNow = [] { return std::string("2021-01-01 00:00:00.000000"); }};
}

// The gate, the main window and the coordinate checker (for a screen of
// checkerScreen), each made afresh by its maker.
inline Named<std::function<std::unique_ptr<QWidget>()>> programWindows(LoginEnvironment& login,
                                                                       JobEnvironment& env,
                                                                       ScreenSize checkerScreen) {
    return {
        {"gate", [&login] { return std::make_unique<UI>(login); }},
        {"main window", [&env] { return std::make_unique<Window>(env); }},
        {"coordinate checker",
         [checkerScreen] { return std::make_unique<CoordinateChecker>(checkerScreen); }},
    };
}

// The boxes of a job run itself (the "Error" box of a failed job, the batch
// summary) and those of a tool's owner window; each shows its box and
// returns once the box is closed.
inline Named<std::function<void()>> programBoxes(QtDialogs& qtDialogs, OwnerWindow& owner) {
    return {
        {"job failure", [&] { qtDialogs.showBox(BoxKind::Error, "Error", "Invalid Excel File"); }},
        {"batch summary",
         [&] {
             qtDialogs.showDetailedBox(BoxKind::Information, "Process Status", "1 sheet converted",
                                       "a.xlsx: hyundai, 3 lines");
         }},
        {"tool's box", [&] { owner.showBox(BoxKind::Information, "Process Status", "Done"); }},
        {"import check",
         [&] { owner.showDetailedBox(BoxKind::Warning, "Import Check", "1 row", "A4: error"); }},
    };
}

}  // namespace ratedesk::test
