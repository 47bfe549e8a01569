// The main window while a tool works off the GUI thread: the worker is held
// inside the work by a latch (the window's progress seam, the robot's
// pauses), and meanwhile the GUI thread runs a timer, answers a window
// manager's ping, shows how far the work is and takes Cancel, Esc and a
// close. Nothing here waits for a time to pass.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <semaphore>
#include <sstream>
#include <string>
#include <vector>

#include "app/gui/Window.h"
#include "app/jobs/ToolTable.h"
#include "robot/input/RecordingInput.h"
#include "template/OutputNames.h"
#include "tests/app/gui/WindowTest.h"
#include "tests/support/HyundaiWorkbook.h"

#ifndef _WIN32
#include "tests/app/gui/XWindows.h"
#endif

namespace ratedesk {
namespace {

namespace fs = std::filesystem;

// Holds the worker at the first point it is called at, until released.
class Hold {
  public:
    // On the worker.
    void here() {
        if (armed_.exchange(false)) {
            reached_.release();
            released_.acquire();
        }
    }
    // On the GUI thread: runs the event loop until the worker is held.
    bool reached() {
        return QTest::qWaitFor([this] { return reached_.try_acquire(); }, 120000);
    }
    void release() {
        if (!freed_.exchange(true)) released_.release();
    }

  private:
    std::atomic<bool> armed_{true};
    std::atomic<bool> freed_{false};
    std::binary_semaphore reached_{0};
    std::binary_semaphore released_{0};
};

std::string contents(const fs::path& file) {
    std::stringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

std::vector<std::string> temporaryFiles(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".tmp") found.push_back(entry.path().string());
    return found;
}

// n Hyundai rows of distinct ports, so that a comparison pairs each rate
// with one other.
std::vector<test::HyundaiRow> hyundaiRows(int n, double rate) {
    std::vector<test::HyundaiRow> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({std::string("P") + std::to_string(10000 + i), {rate, rate + 1, rate + 2}});
    return rows;
}

class WorkOffThread : public test::WindowTest {
  protected:
    static QAbstractButton& button(Window& window, std::string_view name) {
        auto* found =
            window.findChild<QAbstractButton*>(QString::fromUtf8(name.data(), name.size()));
        if (found == nullptr) throw std::runtime_error("no button " + std::string(name));
        return *found;
    }
    static void openFrames(Window& window) {
        QTest::mouseClick(&button(window, "pushButton"), Qt::LeftButton);
        QTest::mouseClick(&button(window, "Bexcel"), Qt::LeftButton);
    }
    // A timer of the GUI thread ticks: the event loop runs while the
    // worker is held.
    static int ticksOfATimer() {
        QTimer timer;
        int ticks = 0;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(10);
        EXPECT_TRUE(QTest::qWaitFor([&ticks] { return ticks >= 3; }, 120000));
        return ticks;
    }
    // Every tool button is disabled, its tooltip saying why.
    static void expectToolsBusy(Window& window, std::string_view why) {
        for (const ToolEntry& entry : toolTable()) {
            SCOPED_TRACE(std::string(entry.button));
            QAbstractButton& tool = button(window, entry.button);
            EXPECT_FALSE(tool.isEnabled());
            EXPECT_TRUE(tool.toolTip().contains(QString::fromUtf8(why.data(), why.size())))
                << tool.toolTip().toStdString();
        }
    }
    static void expectToolsIdle(Window& window) {
        for (const ToolEntry& entry : toolTable()) {
            SCOPED_TRACE(std::string(entry.button));
            QAbstractButton& tool = button(window, entry.button);
            EXPECT_TRUE(tool.isEnabled());
            EXPECT_EQ(tool.toolTip().toStdString(), entry.tooltip);
        }
    }
    // The job failed as stopped by the user: the error box with the cause
    // in its details, the failure record.
    void expectStoppedJob(std::string_view recordPath) {
        ASSERT_FALSE(dialogs.boxes().empty());
        const test::RecordedBox& box = dialogs.boxes().back();
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.text, "Invalid Excel File");
        EXPECT_NE(box.details.find("stopped by the user"), std::string::npos) << box.details;
        const auto records = log->latest(10, JournalFilter::All);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].path, recordPath);
        EXPECT_EQ(records[0].record["Status"], "Fail");
    }

    std::shared_ptr<Hold> hold = std::make_shared<Hold>();
};

TEST_F(WorkOffThread, ALongConversionGoesOnWhileTheWindowAnswersAndCancelLeavesTheOldPair) {
    const fs::path sheet = folder.file("HMM.xls");
    test::writeHyundaiWorkbook(sheet, hyundaiRows(3000, 900));
    const OutputNames outputs = converterOutputNames(sheet.string());
    std::ofstream(outputs.filled) << "old Filled";
    std::ofstream(outputs.cubicValues) << "old CubicValues";
    dialogs.answerFile(sheet.string());
    Window window(env, RobotEnvironment(), [hold = hold](const WorkerProgress::Count& count) {
        if (count.unit == "rows converted" && count.done > 0) hold->here();
    });
    const auto freeWorker = qScopeGuard([this] { hold->release(); });
    window.show();
    openFrames(window);
    QTest::mouseClick(&button(window, "btnHyundai"), Qt::LeftButton);

    ASSERT_TRUE(hold->reached());
    EXPECT_GE(ticksOfATimer(), 3);
    EXPECT_TRUE(window.busy());
    expectToolsBusy(window, "Hyundai converter is at work");
    const WorkLine& line = window.workLine();
    EXPECT_TRUE(line.label().isVisible());
    EXPECT_EQ(line.label().text().toStdString(), "Converting HMM.xls\u2026");
    EXPECT_TRUE(line.bar().isVisible());
    EXPECT_GT(line.bar().maximum(), 0);  // determinate: the rows are known
    EXPECT_GT(line.bar().value(), 0);
    EXPECT_TRUE(line.countLabel().text().endsWith(" rows converted"))
        << line.countLabel().text().toStdString();
    ASSERT_TRUE(line.cancelButton().isVisible());

    QTest::mouseClick(const_cast<QPushButton*>(&line.cancelButton()), Qt::LeftButton);
    hold->release();
    test::untilIdle(window);

    expectStoppedJob("Job_Details/Excel_Automation/Hyundai/0x1/");
    EXPECT_EQ(contents(outputs.filled), "old Filled");
    EXPECT_EQ(contents(outputs.cubicValues), "old CubicValues");
    EXPECT_EQ(temporaryFiles(folder.path()), std::vector<std::string>{});
    expectToolsIdle(window);
    EXPECT_FALSE(line.label().isVisible());
}

TEST_F(WorkOffThread, AComparisonGoesOnWhileTheWindowAnswersAndEscLeavesTheOldPair) {
    const fs::path jan = folder.file("jan.xls");
    const fs::path feb = folder.file("feb.xls");
    test::writeHyundaiWorkbook(jan, hyundaiRows(1500, 900));
    test::writeHyundaiWorkbook(feb, hyundaiRows(1500, 950));
    const OutputNames outputs = comparisonOutputNames(jan.string());
    std::ofstream(outputs.filled) << "old Filled";
    std::ofstream(outputs.cubicValues) << "old CubicValues";
    dialogs.answerFile(jan.string()).answerFile(feb.string());
    Window window(env, RobotEnvironment(), [hold = hold](const WorkerProgress::Count& count) {
        if (count.unit == "pairs compared" && count.done > 0) hold->here();
    });
    const auto freeWorker = qScopeGuard([this] { hold->release(); });
    window.show();
    openFrames(window);
    QTest::mouseClick(&button(window, "BNotify"), Qt::LeftButton);

    ASSERT_TRUE(hold->reached());
    EXPECT_GE(ticksOfATimer(), 3);
    expectToolsBusy(window, "Rate difference finder is at work");
    EXPECT_EQ(window.workLine().label().text().toStdString(),
              "Comparing the rates of jan.xls and feb.xls\u2026");
    EXPECT_EQ(window.workLine().bar().maximum(), 4500);  // one pair a rate
    QTest::keyClick(&window, Qt::Key_Escape);
    hold->release();
    test::untilIdle(window);

    expectStoppedJob("Job_Details/Ratesheet_Updates/0x1/");
    EXPECT_EQ(contents(outputs.filled), "old Filled");
    EXPECT_EQ(contents(outputs.cubicValues), "old CubicValues");
    EXPECT_FALSE(fs::exists(folder.file("jan_rate_changes.html")));
    EXPECT_EQ(temporaryFiles(folder.path()), std::vector<std::string>{});
    expectToolsIdle(window);
}

#ifndef _WIN32
// The robot pauses on the worker: held in its first pause, the window
// answers a window manager's ping, shows the stop instruction whole and
// offers no Cancel (the corner is the robot's stop).
TEST_F(WorkOffThread, TheWindowAnswersAWindowManagersPingWhileTheRobotRuns) {
    std::vector<RobotAction> plan;
    RobotEnvironment robot(
        [&plan] {
            return std::make_unique<RecordingInput>(ScreenSize{1920, 1080}, plan);
        },
        [hold = hold](RobotEnvironment::Seconds) { hold->here(); });
    dialogs.answerFile((fs::path(RATEDESK_FIXTURES_DIR) / "robot" / "three_rows.xlsx").string());
    Window window(env, std::move(robot));
    const auto freeWorker = qScopeGuard([this] { hold->release(); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(&button(window, "pushButton"), Qt::LeftButton);
    QTest::mouseClick(&button(window, "Bcargo"), Qt::LeftButton);

    ASSERT_TRUE(hold->reached());
    test::WindowManagerPing ping(window.winId());
    EXPECT_TRUE(QTest::qWaitFor([&ping] { return ping.answered(); }, 120000));
    EXPECT_GE(ticksOfATimer(), 3);
    expectToolsBusy(window, "into the top-left corner");
    const WorkLine& line = window.workLine();
    ASSERT_TRUE(line.label().isVisible());
    EXPECT_EQ(line.label().text().toStdString(),
              "Typing the values of three_rows.xlsx. To stop, move the pointer into the top-left "
              "corner.");
    // Whole: the wrapped text fits the label, and the label the window.
    EXPECT_GE(line.label().height(), line.label().heightForWidth(line.label().width()));
    const QRect shown(line.area().mapTo(&window, QPoint(0, 0)), line.area().size());
    EXPECT_TRUE(window.rect().contains(shown));
    EXPECT_FALSE(line.cancelButton().isVisible());
    QTest::keyClick(&window, Qt::Key_Escape);  // no stop of ours
    hold->release();
    test::untilIdle(window);

    EXPECT_EQ(dialogs.transcript().back(), "box information Process Status: Process Completed");
    const auto records = log->latest(10, JournalFilter::All);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].record["Status"], "Successfull");
    EXPECT_FALSE(plan.empty());
}
#endif

// Closing mid-batch: the sheets done keep their outputs and records, the
// one under way writes nothing, and the window then closes.
TEST_F(WorkOffThread, ClosingMidBatchKeepsTheFinishedSheetsAndLeavesNoPartialFile) {
    const fs::path fixtures(RATEDESK_FIXTURES_DIR);
    fs::copy_file(fixtures / "hsud/port_codes.xlsx", folder.file("port_codes.xlsx"));
    fs::create_directories(folder.file("in"));
    fs::copy_file(fixtures / "hsud/hsud_realistic.xlsx", folder.file("in/a.xlsx"));
    fs::copy_file(fixtures / "hsud/hsud_realistic.xlsx", folder.file("in/b.xlsx"));
    // Smaller than the others, so that it is begun last on a single core.
    test::writeHyundaiWorkbook(folder.file("in/HMM.xlsx"), hyundaiRows(1, 900));
    ASSERT_LT(fs::file_size(folder.file("in/HMM.xlsx")), fs::file_size(folder.file("in/a.xlsx")));
    Window window(env, RobotEnvironment(), [hold = hold](const WorkerProgress::Count& count) {
        if (count.unit == "rows converted") hold->here();
    });
    const auto freeWorker = qScopeGuard([this] { hold->release(); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.file("in").string()))});
    QDragEnterEvent enter(window.rect().center(), Qt::CopyAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent dropped(window.rect().center(), Qt::CopyAction, &mime, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(&window, &dropped);

    ASSERT_TRUE(hold->reached());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.workLine().label().text().startsWith("Converting 3 sheets: 2 done"); },
        120000))
        << window.workLine().label().text().toStdString();
    EXPECT_GE(ticksOfATimer(), 3);
    expectToolsBusy(window, "A batch is at work");

    dialogs.answerChoice(true);
    window.close();
    EXPECT_TRUE(window.isVisible());  // until the sheet under way has stopped
    hold->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 120000));

    ASSERT_FALSE(dialogs.transcript().empty());
    EXPECT_EQ(dialogs.transcript().back().rfind("choice RateDesk: A batch is at work.", 0), 0u)
        << dialogs.transcript().back();
    EXPECT_TRUE(dialogs.boxes().empty());  // no summary once stopped
    for (const char* output :
         {"in/a_Filled.xls", "in/a_CubicValues.xls", "in/b_Filled.xls", "in/b_CubicValues.xls"})
        EXPECT_TRUE(fs::exists(folder.file(output))) << output;
    EXPECT_FALSE(fs::exists(folder.file("in/HMM_Filled.xls")));
    EXPECT_FALSE(fs::exists(folder.file("in/HMM_CubicValues.xls")));
    EXPECT_EQ(temporaryFiles(folder.path()), std::vector<std::string>{});
    std::vector<std::string> records;
    for (const JournalEntry& entry : log->latest(10, JournalFilter::All))
        records.push_back(entry.path + " " + entry.record.value("Status", std::string()));
    std::sort(records.begin(), records.end());
    EXPECT_EQ(records,
              (std::vector<std::string>{"Job_Details/Excel_Automation/HSUD/0x1/ Success",
                                        "Job_Details/Excel_Automation/HSUD/0x1/ Success",
                                        "Job_Details/Excel_Automation/Hyundai/0x1/ Fail"}));
}

}  // namespace
}  // namespace ratedesk
