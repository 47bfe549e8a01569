#pragma once

// What a main window under test stands on: a working folder holding the real
// forms (and the fixtures a test copies there), a job log there that only
// journals, scripted dialogs, machine id 0x1 and the system clock.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/joblog/JobLog.h"
#include "app/jobs/JobRun.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/WindowWait.h"

namespace ratedesk::test {

// The environment of a window whose jobs are recorded in jobLog and whose
// dialogs are answered by `asked`: machine id 0x1 and the system clock.
inline JobEnvironment windowJobEnvironment(JobLog& jobLog, Dialogs& asked) {
    return JobEnvironment{.log = jobLog,
                          .dialogs = asked,
                          .machineId = [] { return std::string("0x1"); },
                          .now = [] { return std::chrono::system_clock::now(); }};
}

class WindowTest : public testing::Test {
  protected:
    // The environment of a window whose jobs are recorded in jobLog and
    // whose dialogs are answered by `asked`.
    static JobEnvironment environmentFor(JobLog& jobLog, Dialogs& asked) {
        return windowJobEnvironment(jobLog, asked);
    }
    JobEnvironment environmentFor(JobLog& jobLog) { return environmentFor(jobLog, dialogs); }

    // A fixture of tests/fixtures copied into the working folder as `name`,
    // its folders made as needed.
    void copyFixture(const std::string& fixture, const std::string& name) const {
        const std::filesystem::path to = folder.file(name);
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(std::filesystem::path(RATEDESK_FIXTURES_DIR) / fixture, to);
    }

    // Shows the window and waits until it is on the screen; false if it
    // never gets there.
    static bool shownOnScreen(QWidget& window) {
        window.show();
        return QTest::qWaitForWindowExposed(&window, windowWaitMs);
    }

    WorkingFolder folder;
    std::unique_ptr<JobLog> log = folder.journalOnlyLog();
    ScriptedDialogs dialogs;
    JobEnvironment env = environmentFor(*log);
};

}  // namespace ratedesk::test
