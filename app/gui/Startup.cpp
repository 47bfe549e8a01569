#include "app/gui/Startup.h"

#include <QApplication>
#include <QMessageBox>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "app/forms/DisplayScaling.h"
#include "app/forms/FormLoader.h"
#include "app/forms/ProgramIcon.h"
#include "app/forms/WindowLoop.h"
#include "app/gui/QtDialogs.h"
#include "app/gui/Window.h"
#include "app/joblog/JobLog.h"
#include "app/joblog/Timestamp.h"
#include "app/login/UI.h"
#include "app/system/MachineId.h"
#include "app/system/Settings.h"
#include "app/system/SystemServices.h"

namespace ratedesk {

namespace {

[[noreturn]] void endForWantOfADisplay() {
    const std::string display = environmentVariable("DISPLAY").value_or("");
    std::cerr << "ratedesk: the desktop program needs a display and "
              << (display.empty() ? std::string("none is set (DISPLAY is empty)")
                                  : "cannot open DISPLAY " + display)
              << "; the commands work without one (ratedesk --help)" << std::endl;
    // _Exit runs no destructors or exit handlers, which matters as this may be called while the
    // QApplication is only half built.
    std::_Exit(1);
}

// Qt ends the process with abort() when no platform plugin starts, which
// reads as a crash; while the application object is made, that becomes the
// sentence above and exit code 1.
void endOnFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) endForWantOfADisplay();
    std::cerr << qPrintable(qFormatLogMessage(type, context, message)) << std::endl;
}

// On other systems one non-empty variable of the three is enough. This only rules out a hopeless
// start, as the display named may still fail to open.
bool mayHaveADisplay() {
#if defined(_WIN32) || defined(__APPLE__)
    return true;
#else
    return !environmentVariable("QT_QPA_PLATFORM").value_or("").empty() ||
           !environmentVariable("DISPLAY").value_or("").empty() ||
           !environmentVariable("WAYLAND_DISPLAY").value_or("").empty();
#endif
}

}  // namespace

void takeSavedSettings(std::unique_ptr<JobLog>& log, Settings& settings) {
    // Read as the dialog read them when it saved; should that fail now, the
    // settings of the start hold.
    Settings saved = settings;
    try {
        saved = Settings::load();
    } catch (const std::exception& e) {
        std::cerr << "ratedesk: " << e.what() << std::endl;
        return;
    }
    if (saved.databaseUrl != settings.databaseUrl || saved.databaseAuth != settings.databaseAuth) {
        log.reset();  // its worker ends before the next one takes the journal
        log = openJobLog(saved);
    }
    settings = std::move(saved);
}

int auth(int& argc, char** argv) {
    if (!mayHaveADisplay()) endForWantOfADisplay();
    qInstallMessageHandler(endOnFatalMessage);
    enableDisplayScaling();
    // One application object for both event loops.
    QApplication application(argc, argv);
    qInstallMessageHandler(nullptr);
    try {
        useProgramIconForEveryWindow();
    } catch (const std::exception& e) {
        // The windows work without it; each tool names the missing icon.
        std::cerr << "ratedesk: " << e.what() << std::endl;
    }
    try {
        Settings settings = Settings::load();
        // The backlog of an earlier run goes out in the background.
        std::unique_ptr<JobLog> log = openJobLog(settings);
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
            .openSettingsWhenUnconfigured = true,
        };
        if (!UI::execute(login, argc, argv)) return 0;
        takeSavedSettings(log, settings);

        QtDialogs dialogs(nullptr, desktopBrowserLauncher());
        JobEnvironment jobs = makeJobEnvironment(*log, dialogs, settings);
        Window::execute(jobs, argc, argv);
    } catch (const std::exception& e) {
        reportStartupProblem(e.what());
    }
    return 0;
}

}  // namespace ratedesk
