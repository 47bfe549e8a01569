#include "app/gui/Startup.h"

#include <QApplication>
#include <QMessageBox>
#include <chrono>
#include <iostream>
#include <memory>

#include "app/forms/FormLoader.h"
#include "app/gui/QtDialogs.h"
#include "app/gui/Window.h"
#include "app/jobs/JobLog.h"
#include "app/jobs/MachineId.h"
#include "app/jobs/Settings.h"
#include "app/jobs/Timestamp.h"
#include "login/UI.h"

namespace ratedesk {

int auth(int& argc, char** argv) {
    // One application object for both event loops.
    QApplication application(argc, argv);
    try {
        const Settings settings = Settings::load();
        // The backlog of an earlier run goes out in the background.
        const std::unique_ptr<JobLog> log = openJobLog(settings);
        for (const std::string& said : {log->journalProblem(), log->journalNotice()}) {
            if (said.empty()) continue;
            std::cerr << "ratedesk: " << said << std::endl;
            QMessageBox::warning(nullptr, QStringLiteral("RateDesk"), QString::fromStdString(said),
                                 QMessageBox::Ok);
        }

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
