#include "app/gui/Startup.h"

#include <QApplication>
#include <chrono>
#include <iostream>
#include <memory>

#include "app/gui/QtDialogs.h"
#include "app/gui/Window.h"
#include "app/jobs/JobLog.h"
#include "app/jobs/MachineId.h"
#include "app/jobs/Settings.h"
#include "app/jobs/Timestamp.h"
#include "app/forms/FormLoader.h"
#include "login/UI.h"

namespace ratedesk {

int auth(int& argc, char** argv) {
    // One application object for both event loops.
    QApplication application(argc, argv);
    try {
        const Settings settings = Settings::load();
        const std::unique_ptr<JobLog> log = openJobLog(settings);

        LoginEnvironment login{
            .authBaseUrl = settings.authBaseUrl,
            .log = *log,
            .machineId = [&settings] { return machineId(settings); },
            .timestampNow = [] { return timestampText(std::chrono::system_clock::now()); },
        };
        if (!UI::execute(login, argc, argv)) return 0;

        QtDialogs dialogs;
        JobEnvironment jobs = makeJobEnvironment(*log, dialogs, settings);
        Window::execute(jobs, argc, argv);
    } catch (const std::exception& e) {
        reportStartupProblem(e.what());
    }
    return 0;
}

}  // namespace ratedesk
