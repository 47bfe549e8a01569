// The main window built from the real UserInterface.ui.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "app/forms/DisplayScaling.h"
#include "app/forms/FormLoader.h"
#include "app/gui/DeliveryLine.h"
#include "app/gui/DesktopTools.h"
#include "app/gui/Window.h"
#include "app/joblog/JobLog.h"
#include "app/jobs/ToolTable.h"
#include "app/login/UI.h"
#include "robot/input/RecordingInput.h"
#include "tests/app/gui/WindowTest.h"
#include "tests/support/DatabaseStandIn.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/HyundaiWorkbook.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/WindowWait.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using test::ModalWatcher;
using test::WorkingFolder;

// Widgets are looked up by their object names in the form, so renaming one there breaks these
// tests at run time and not at compile time. The tools ask their questions through the scripted
// dialogs: a test queues the answers first, runs the tool, then reads the transcript, the boxes
// and the journal.
class MainWindow : public test::WindowTest {
  protected:
    // Throws where press asserts: gtest's fatal assertions need a void function, and a reference
    // cannot be returned for a missing frame. The exception fails the test.
    static QFrame& frame(Window& window, const char* name) {
        QFrame* frame = window.findChild<QFrame*>(name);
        if (frame == nullptr) throw std::runtime_error(std::string("no frame ") + name);
        return *frame;
    }
    static void press(Window& window, const char* name) {
        QAbstractButton* button = window.findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Home, then Excel: the frame of the converters' buttons, as a user
    // opens it.
    static void openExcelFrame(Window& window) {
        // Home is a toggle, so this expects a window where the menu is still hidden; after an
        // earlier press of Home it would hide the menu instead.
        press(window, "pushButton");
        press(window, "Bexcel");
    }
    // Presses a tool's button and lets the event loop run until its work,
    // off the GUI thread, has ended.
    static void run(Window& window, const char* name) {
        // Returns only once the work has ended, so the answers to the tool's dialogs have to be
        // queued before this is called.
        press(window, name);
        test::untilIdle(window);
    }
    // Runs the window as the program does; look is called on it once it is
    // shown, and must close it.
    void executeAndLook(std::function<void(Window&)> look) {
        // Registered first, because execute stays in the event loop until the window closes. A
        // look that fails to close it would keep the test there.
        test::whenShown(std::move(look), "no main window shown");
        // No arguments are needed, as execute runs on the application object the tests already
        // have.
        int argc = 0;
        Window::execute(env, argc, nullptr);
    }
    // A log journaling in file and delivering to database from its worker;
    // closing it gives up on an unanswered request soon.
    JobLog::Options backgroundDelivery(const std::string& file,
                                       const test::LoopbackServer& database) const {
        // A journal file of its own keeps these records apart from those of the fixture's log, so
        // a test can count them exactly.
        JobLog::Options options{.journalFile = folder.file(file),
                                .databaseUrl = database.baseUrl(),
                                .databaseAuth = {},
                                .deliverInBackground = true};
        options.shutdownGrace = std::chrono::milliseconds(100);
        return options;
    }
    // Shows the Hyundai button's tooltip under the window's style sheet: the
    // widget it is drawn in, or nullptr when none is shown.
    static QWidget* showTooltip(Window& window) {
        auto* button = window.findChild<QAbstractButton*>("btnHyundai");
        QToolTip::showText(button->mapToGlobal(button->rect().center()), button->toolTip(), button);
        QWidget* tip = nullptr;
        // QTipLabel is a class private to Qt, so it can be recognised by its class name only and
        // not by a cast.
        for (QWidget* other : QApplication::topLevelWidgets())
            if (other->inherits("QTipLabel") && other->isVisible()) tip = other;
        return tip;
    }
};

TEST_F(MainWindow, StartsFramelessAtItsPlaceWithBothFramesHiddenAndEveryTooltip) {
    Window window(env);
    window.show();
    // At its place where it fits on the screen (the X server's 1920x1080),
    // else moved inside (Qt's offscreen screen under wine, 800x600).
    const QRect place(1020, 100, 341, 501);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The window ends at x = 1020 + 341 = 1361 and y = 100 + 501 = 601, so it fits on 1920x1080
    // and keeps its place. On 800x600 it has to move, and its size stays the same either way.
    EXPECT_EQ(window.geometry(), QRect(placeInside(place, available), place.size()));
    if (available.contains(place)) {
        EXPECT_EQ(window.pos(), place.topLeft());
    }
    // The mask takes out the bits that say what kind of window it is; of the hints, the frameless
    // one must be the only one set.
    EXPECT_EQ(window.windowFlags() & ~Qt::WindowType_Mask, Qt::FramelessWindowHint);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(frame(window, "frame_2").isVisible());
    EXPECT_FALSE(frame(window, "excelFrame").isVisible());
    // True means that the next press of Home shows the menu, not that the menu is open.
    EXPECT_TRUE(window.homeToggle());
    EXPECT_EQ(window.styleSheet(), "QToolTip{color: white; border: green solid 4px; font: 8pt}");

    // Mind two of the names: BNotify compares rates, while the "Notifications" button is Balarm.
    const std::pair<const char*, const char*> tooltips[] = {
        {"Bexcel", "Cargowise Excel Template RPA"},
        {"pushButton", "Home"},
        {"Bclose", "close"},
        {"Bmin", "minimize"},
        {"btnHyundai", "Excel automation for Hyundai"},
        {"btnOOCL", "Excel automation for OOCL"},
        {"btnHSUD", "Excel automation for HSUD"},
        {"btnHAPAG", "Excel automation for HAPAG"},
        {"btnMSC", "Excel automation for MSC"},
        {"BNotify", "Rate Difference Finder RPA"},
        {"Bcargo", "Cargowise Rate Feeding RPA"},
        {"xyz", "Cargowise coordinate checker"},
        {"Balarm", "Notifications"},
    };
    for (const auto& [name, tooltip] : tooltips) {
        const QAbstractButton* button = window.findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->toolTip().toStdString(), tooltip) << name;
    }
    // The converters sit inside excelFrame, so they appear with it.
    for (const char* name : {"btnHyundai", "btnOOCL", "btnHSUD", "btnHAPAG", "btnMSC"}) {
        EXPECT_TRUE(frame(window, "excelFrame").isAncestorOf(window.findChild<QWidget*>(name)));
    }
}

TEST_F(MainWindow, HomeTogglesTheAlgorithmsFrame) {
    Window window(env);
    window.show();
    QFrame& algorithms = frame(window, "frame_2");
    press(window, "pushButton");
    EXPECT_TRUE(algorithms.isVisible());
    EXPECT_FALSE(window.homeToggle());
    press(window, "pushButton");
    EXPECT_FALSE(algorithms.isVisible());
    EXPECT_TRUE(window.homeToggle());
    // The third press shows that hiding puts the toggle back into its first state and does not
    // wear it out.
    press(window, "pushButton");
    EXPECT_TRUE(algorithms.isVisible());
}

TEST_F(MainWindow, ExcelFrameOnceShownStaysShown) {
    Window window(env);
    window.show();
    openExcelFrame(window);
    EXPECT_TRUE(frame(window, "excelFrame").isVisible());
    // Unlike Home, Bexcel is no toggle: a second press changes nothing.
    press(window, "Bexcel");
    EXPECT_TRUE(frame(window, "excelFrame").isVisible());
    press(window, "pushButton");  // hiding the menu leaves the converters
    EXPECT_TRUE(frame(window, "excelFrame").isVisible());
}

TEST_F(MainWindow, MinimiseKeepsTheWindowAndCloseEndsTheEventLoop) {
    executeAndLook([](Window& window) {
        press(window, "Bmin");
        EXPECT_TRUE(window.isMinimized());
        // Restored first, so that the close button is pressed in a window that is on the screen
        // again.
        window.showNormal();
        press(window, "Bclose");
    });  // returns once the window has closed
    // execute has to destroy its window before it returns; one left behind would still be among
    // the top-level widgets.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<Window*>(top), nullptr);
    }
}

// Start-up's order on one application object: the gate's loop, then the
// main window's.
TEST_F(MainWindow, RunsAfterAnAcceptedLoginOnTheSameApplication) {
    test::FakeAuth service;
    LoginEnvironment login{.authBaseUrl = service.baseUrl(),
                           .log = *log,
                           .machineId = [] { return std::string("0x1"); },
                           .timestampNow = [] { return std::string("2021-03-04 09:15:02"); }};
    // The inner function runs later, inside an event loop, when this call has long returned; it
    // therefore holds name by value. Taking a QWidget lets it serve the login and the main window
    // alike.
    const auto pressing = [](const char* name) {
        return [name](QWidget& shown) {
            QTest::mouseClick(shown.findChild<QAbstractButton*>(name), Qt::LeftButton);
        };
    };
    const QCoreApplication* application = QApplication::instance();
    int argc = 0;
    test::whenShown<UI>(pressing("pushButton"), "nothing to press pushButton in");
    // Must be accepted before the rest makes sense: the second callback is registered only after
    // the login's loop has ended, so it cannot meet the wrong window.
    ASSERT_TRUE(UI::execute(login, argc, nullptr));
    test::whenShown<Window>(pressing("Bclose"), "nothing to press Bclose in");
    Window::execute(env, argc, nullptr);
    EXPECT_EQ(QApplication::instance(), application);
    EXPECT_EQ(log->latest(10, false).size(), 1u);  // the login, nothing else
}

TEST_F(MainWindow, HyundaiButtonRunsTheHyundaiJob) {
    dialogs.answerFile("");  // cancelled: the job's failure path
    Window window(env);
    window.show();
    openExcelFrame(window);
    run(window, "btnHyundai");
    // One request: after a cancelled dialog the job asks for nothing further. It still leaves a
    // record, with Status "Fail", and tells the user in a box.
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].title, "Select Hyundai Excel Sheet");
    const std::vector<JournalEntry> records = log->latest(10, false);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].path, "Job_Details/Excel_Automation/Hyundai/0x1/");
    EXPECT_EQ(records[0].record["Status"], "Fail");
    ASSERT_FALSE(dialogs.boxes().empty());
    EXPECT_EQ(dialogs.boxes().back().title, "Error");
    EXPECT_EQ(dialogs.boxes().back().text, "Invalid Excel File");
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindow, RateDifferenceButtonRunsTheRateDifferenceJobAndShowsTheReport) {
    std::vector<test::HyundaiRow> rows{{std::string("CNSHA"), {900.0, 1000.0, 1050.0}}};
    test::writeHyundaiWorkbook(folder.file("jan.xls"), rows);
    // Of the three rates only the middle one changes, from 1000 to 1100, so the report must say "1
    // rate changed" and the record must hold 1100 as the new rate.
    rows[0].rates[1] = 1100.0;
    test::writeHyundaiWorkbook(folder.file("feb.xls"), rows);
    // The answers are used in the order they were queued, and the job asks for the old file first,
    // then the new one.
    dialogs.answerFile(folder.file("jan.xls").string()).answerFile(folder.file("feb.xls").string());
    dialogs.answerChoice(true);
    Window window(env);
    window.show();
    press(window, "pushButton");
    run(window, "BNotify");

    // The page lies beside the old file and takes its name, jan, as does the entry in the record.
    const std::string page = folder.file("jan_rate_changes.html").string();
    // The whole transcript is compared, so the order counts too: the completion box comes before
    // the offer of the report, and the page is opened only after the offer was taken.
    EXPECT_EQ(dialogs.transcript(),
              (std::vector<std::string>{
                  "owner centred", "ask Select Old Excel File", "owner centred",
                  "ask Select New Excel File", "box information Process Status: Process Completed",
                  "choice Rate changes: 1 rate changed. [Show report] taken", "open " + page}));
    EXPECT_TRUE(std::filesystem::exists(page));
    const std::vector<JournalEntry> records = log->latest(10, false);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].path, "Job_Details/Ratesheet_Updates/0x1/");
    // This spelling is what the record holds; correcting it in the test alone would break the
    // comparison.
    EXPECT_EQ(records[0].record["jan"]["Status"], "Successfull");
    EXPECT_EQ(records[0].record["jan"]["Updates"]["1"]["New_Rate"], 1100.0);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindow, RateDifferenceButtonCancelledAtTheFirstDialogFailsTheJob) {
    dialogs.answerFile("");
    Window window(env);
    window.show();
    press(window, "pushButton");
    run(window, "BNotify");
    // The transcript ends after one question: cancelling the old file means the new one is not
    // asked for.
    EXPECT_EQ(dialogs.transcript(),
              (std::vector<std::string>{"owner centred", "ask Select Old Excel File",
                                        "job box error Error: Invalid Excel File"}));
    const std::vector<JournalEntry> records = log->latest(10, false);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].path, "Job_Details/Ratesheet_Updates/0x1/");
    EXPECT_EQ(records[0].record["Status"], "Fail");
}

// Every recorded tool's button starts its own job: a cancelled file dialog
// (the first thing each asks for) ends in a failure record under that job.
TEST_F(MainWindow, EachRecordedToolButtonRunsItsOwnJob) {
    Window window(env);
    window.show();
    openExcelFrame(window);
    // Looked up with at, which throws for a button not listed. A new tool that records its runs
    // needs its dialog title here and a higher count at the end of the test.
    const std::map<std::string_view, std::string> firstDialog = {
        {"btnHyundai", "Select Hyundai Excel Sheet"}, {"btnOOCL", "Select OOCL excel file"},
        {"btnHSUD", "Select HSUD Excel Sheet"},       {"btnHAPAG", "Select HAPAG Excel Sheet"},
        {"BNotify", "Select Old Excel File"},         {"Bcargo", "Select excel file"}};
    std::size_t recorded = 0;
    for (const ToolEntry& entry : toolTable()) {
        if (entry.run != ToolRunKind::JobRun) continue;
        SCOPED_TRACE(std::string(entry.button));
        ASSERT_TRUE(entry.tool) << "no routine";
        ASSERT_TRUE(entry.job.has_value());
        // One empty answer for each run, queued just before it, so no answer is left over for the
        // next tool.
        dialogs.answerFile("");
        run(window, std::string(entry.button).c_str());
        ASSERT_FALSE(dialogs.requests().empty());
        EXPECT_EQ(dialogs.requests().back().title, firstDialog.at(entry.button));
        ++recorded;
        const std::vector<JournalEntry> records = log->latest(1, false);
        // The window and the log are shared by all the tools, so the total has to grow by exactly
        // one with each run.
        ASSERT_EQ(log->latest(100, false).size(), recorded);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the path begins with the job's prefix.
        EXPECT_EQ(records[0].path.rfind(jobPathPrefix(*entry.job), 0), 0u) << records[0].path;
        EXPECT_EQ(records[0].record["Status"], "Fail");
        EXPECT_EQ(dialogs.boxes().back().text, "Invalid Excel File");
    }
    EXPECT_EQ(recorded, 6u);
}

// The job run only journals; delivery is the worker's, so a database that
// never answers cannot freeze the window.
TEST_F(MainWindow, AJobDoesNotWaitForAHangingDatabase) {
    test::LoopbackServer database("fake_rtdb.py");
    test::setMode(database, "hang");
    // The order of declaration matters: the window goes first, then the environment and the log it
    // uses, and the server last, so the log is closed while the server is still there.
    JobLog hanging(backgroundDelivery("hanging.sqlite", database), makeCurlTransport());
    JobEnvironment hangingEnv = environmentFor(hanging);
    dialogs.answerFile("");
    Window window(hangingEnv);
    window.show();
    openExcelFrame(window);
    run(window, "btnHyundai");
    EXPECT_EQ(dialogs.boxes().back().text, "Invalid Excel File");
    // Reaching this line is the main point: the run ended without an answer from the database. The
    // record is in the journal, still queued.
    const auto queued = hanging.latest(10, JournalFilter::Queued);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].record["Status"], "Fail");
}

// "QToolTip{color: white; border: green solid 4px; font: 8pt}" as it
// reaches the screen: a 4 px green frame around white 8 pt text on a ground
// that text is readable on.
TEST_F(MainWindow, TheTooltipIsDrawnAsItsStyleSheetSays) {
    // The tooltip exists only while execute is running, so its picture and font size are carried
    // out of the callback and judged afterwards. This also keeps a failed assertion from skipping
    // the close that lets execute return.
    QImage shown;
    int pointSize = 0;
    executeAndLook([&](Window& window) {
        if (QWidget* tip = showTooltip(window)) {
            shown = tip->grab().toImage();
            pointSize = tip->font().pointSize();
        }
        QToolTip::hideText();
        window.close();
    });
    ASSERT_FALSE(shown.isNull()) << "no tooltip shown";
    // The style sheet's "green" is the CSS colour of that name, half as bright as (0, 255, 0).
    const QColor green(0, 128, 0);
    const int w = shown.width(), h = shown.height();
    // Each d is one ring of the frame, from the outside in, tested at the middle of each side and
    // at the top-left corner. With d = 3 the right-hand point is x = w - 4, the innermost column
    // of a 4 px frame.
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        for (const QPoint at : {QPoint(d, h / 2), QPoint(w - 1 - d, h / 2), QPoint(w / 2, d),
                                QPoint(w / 2, h - 1 - d), QPoint(d, d)})
            EXPECT_EQ(shown.pixelColor(at).name().toStdString(), green.name().toStdString())
                << at.x() << "," << at.y();
    }
    // Cuts off the 4 px frame on each side. The first pixel inside it is taken as the ground, so
    // it must not be touched by text.
    const QRect inside = shown.rect().adjusted(4, 4, -4, -4);
    const QColor ground = shown.pixelColor(inside.topLeft());
    EXPECT_NE(ground.name().toStdString(), green.name().toStdString());
    // 4.5 to 1 is the contrast WCAG AA asks for text of normal size.
    EXPECT_GE(test::contrastRatio(Qt::white, ground), 4.5) << ground.name().toStdString();
    int lightest = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            lightest = std::max(lightest, shown.pixelColor(x, y).lightness());
    // Lightness goes up to 255, so somewhere inside the frame there must be a pixel that is white
    // or nearly so.
    EXPECT_GE(lightest, 245) << "white text";
    EXPECT_EQ(pointSize, 8);
}

// The line at the foot of the window follows the records waiting for the
// database: what waits and why, the refused ones with the way to retry
// them, and nothing once all are in.
TEST_F(MainWindow, ALineSaysWhichJobRecordsWaitForTheDatabase) {
    test::LoopbackServer database("fake_rtdb.py");
    test::setMode(database, "hang");
    JobLog::Options options = backgroundDelivery("waiting.sqlite", database);
    // Retries between 50 and 200 ms let the log notice each change of the server's mode well
    // within the 30 s that shows waits.
    options.firstRetry = std::chrono::milliseconds(50);
    options.longestRetry = std::chrono::milliseconds(200);
    options.requestTimeout = std::chrono::minutes(10);  // answered by no one until released
    JobLog waiting(std::move(options), makeCurlTransport());
    JobEnvironment waitingEnv = environmentFor(waiting);
    Window window(waitingEnv);
    window.show();
    auto* line = window.findChild<QLabel*>(DeliveryLine::objectNameText);
    ASSERT_NE(line, nullptr);
    // Nothing has been pushed yet, so there is nothing to tell.
    EXPECT_FALSE(line->isVisible());
    // Waits with the event loop running, which the line needs in order to change. Text and
    // visibility must be right at the same moment; a text that is passed through on the way does
    // no harm.
    const auto shows = [&](const QString& text) {
        // Whole, not cut at the window's edge.
        return QTest::qWaitFor([&] { return line->isVisible() && line->text() == text; }, 30000);
    };

    const std::string path = "Job_Details/Excel_Automation/Hyundai/0x1/";
    // The two records differ in their key alone. Both wait while the server hangs; once it answers
    // normally, one goes in and the other is refused.
    waiting.push(path, nlohmann::json{{"HMM", {{"Status", "Success"}}}});
    waiting.push(path, nlohmann::json{{"HMM #3", {{"Status", "Success"}}}});
    EXPECT_TRUE(shows("2 job records waiting for the database: no answer yet"))
        << line->text().toStdString();
    // The line lies inside the window, under the tool frames.
    const QRect inWindow(line->mapTo(&window, QPoint(0, 0)), line->size());
    EXPECT_TRUE(window.rect().contains(inWindow));
    EXPECT_GE(inWindow.top(), frame(window, "excelFrame").mapTo(&window, QPoint(0, 0)).y() +
                                  frame(window, "excelFrame").height());

    test::setMode(database, "normal");
    EXPECT_TRUE(shows("1 job record refused: ratedesk log --retry")) << line->text().toStdString();
    // Legible (WCAG AA) on the panel it is drawn on.
    const QImage shown = window.grab().toImage();
    // The ground is read at the right-hand end of the line, at half its height, so the text must
    // not reach that far.
    const QColor ground = shown.pixelColor(inWindow.right(), inWindow.center().y());
    EXPECT_GE(test::strongestContrast(shown, inWindow, ground), 4.5);

    // Set before the retry, so that the first new attempt already meets the 503. That status
    // leaves the record waiting, whereas the server's normal answer to this record makes it
    // refused again.
    test::setMode(database, "refuse", 503);
    waiting.retryRefused();
    EXPECT_TRUE(shows("1 job record waiting for the database: HTTP 503"))
        << line->text().toStdString();
    test::setMode(database, "normal");
    EXPECT_TRUE(shows("1 job record refused: ratedesk log --retry")) << line->text().toStdString();
}

TEST_F(MainWindow, TooltipsAreLightOnDarkAndTheHeaderMovesTheWindow) {
    executeAndLook([](Window& window) {
        if (QWidget* tip = showTooltip(window); tip == nullptr) {
            // Not a fatal assertion: that would leave the callback before window.close(), and
            // execute would not return.
            ADD_FAILURE() << "no tooltip shown";
        } else {
            const QImage shown = tip->grab().toImage();
            int lightest = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    lightest = std::max(lightest, QColor(shown.pixel(x, y)).lightness());
            // Pixel (1, 1) lies in the 4 px frame. Its green (0, 128, 0) has a lightness of (128 +
            // 0) / 2 = 64, below the limit of 80.
            EXPECT_LT(QColor(shown.pixel(1, 1)).lightness(), 80) << "background";
            EXPECT_GT(lightest, 200) << "text";
        }
        QToolTip::hideText();
        const QPoint before = window.pos();
        const QPoint grab = before + QPoint(120, 10);
        // The events are made by hand and sent to the window itself, so each needs a matching pair
        // of positions, in the window and on the screen. Both move by (30, 20) between press and
        // release, and the window has to follow by the same amount.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(120, 10), grab, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &press);
        // A move has no button of its own; that the left one is held is told by the second
        // argument, the state of the buttons.
        QMouseEvent move(QEvent::MouseMove, QPointF(150, 30), grab + QPoint(30, 20), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(150, 30), grab + QPoint(30, 20),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &release);
        EXPECT_EQ(window.pos(), before + QPoint(30, 20));
        window.close();
    });
    // The tooltip palette belongs to the application and not to the window, so it can still be
    // read after the window has closed.
    const QPalette tips = QToolTip::palette();
    EXPECT_LT(tips.color(QPalette::ToolTipBase).lightness(), 80);
    EXPECT_EQ(tips.color(QPalette::ToolTipText), QColor(Qt::white));
}

// What the window shows of each moment of a tool's work: the line and the
// busy cursor while it works, neither while a dialog or box waits for the
// user, nor once the tool is done.
struct WorkSeen {
    std::string text;
    bool lineShown = false;
    bool subtitleShown = false;
    bool busy = false;
    // 1 is the lowest contrast there is, so a line that was not shown fails the contrast check as
    // well.
    double contrast = 1;
};

// Takes a sample at the moment it is called. It reads widgets and the screen, so it has to run on
// the GUI thread, and for the contrast the window must really be on the screen. Without a text it
// serves to look at the subtitle and the cursor.
WorkSeen workSeen(Window& window, const std::string& text = {}) {
    const QLabel& line = window.workLine().label();
    // The subtitle and the work line take turns: while the one is shown the other is hidden. A
    // form without a subtitle counts as not showing it.
    const QWidget* subtitle = window.findChild<QWidget*>("subtitle");
    WorkSeen seen{text, line.isVisible() && line.text().toStdString() == text,
                  subtitle != nullptr && subtitle->isVisible(),
                  QApplication::overrideCursor() != nullptr &&
                      QApplication::overrideCursor()->shape() == Qt::WaitCursor};
    if (seen.lineShown) {
        // From the screen: the tool still holds the event loop, so the line
        // must have been painted there already.
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
        const QRect area(line.mapTo(&window, QPoint(0, 0)), line.size());
        // The corner of the label serves as the ground that the strongest contrast within the
        // label is measured against.
        const QColor ground = shown.pixelColor(area.topLeft());
        seen.contrast = test::strongestContrast(shown, area, ground);
    }
    return seen;
}

TEST_F(MainWindow, ConversionsAndComparisonsShowTheirWorkInTheWindowsLine) {
    copyFixture("hsud/hsud_realistic.xlsx", "HSUD.xlsx");
    // The table of port codes only has to lie in the folder beside the sheet; no dialog is
    // answered with it.
    copyFixture("hsud/port_codes.xlsx", "port_codes.xlsx");
    std::vector<test::HyundaiRow> rows{{std::string("CNSHA"), {900.0, 1000.0, 1050.0}}};
    test::writeHyundaiWorkbook(folder.file("jan.xls"), rows);
    rows[0].rates[1] = 1100.0;
    test::writeHyundaiWorkbook(folder.file("feb.xls"), rows);
    struct Case {
        const char* button;
        std::vector<std::string> files;
        std::vector<std::string> progress;
    };
    // The texts are compared as whole lists. A comparison converts both workbooks first, so it
    // reports three steps where a single conversion reports one.
    const Case cases[] = {
        {"btnHSUD", {"HSUD.xlsx"}, {"Converting HSUD.xlsx\u2026"}},
        {"BNotify",
         {"jan.xls", "feb.xls"},
         {"Converting jan.xls\u2026", "Converting feb.xls\u2026",
          "Comparing the rates of jan.xls and feb.xls\u2026"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // New dialogs for each case, so that neither answers nor progress texts carry over from
        // the case before.
        test::ScriptedDialogs own;
        for (const std::string& file : c.files) own.answerFile(folder.file(file).string());
        JobEnvironment ownEnv = environmentFor(*log, own);
        Window window(ownEnv);
        // Being shown is not enough here: workSeen takes its picture from the screen.
        ASSERT_TRUE(shownOnScreen(window));
        openExcelFrame(window);
        std::vector<WorkSeen> working, atBoxes;
        // The callbacks only collect samples while the tool is at work; they are judged after run
        // has returned. The vectors are declared outside them and outlive the run.
        own.onProgress([&](const std::string& text) { working.push_back(workSeen(window, text)); });
        own.onBox([&](const test::RecordedBox&) { atBoxes.push_back(workSeen(window)); });
        run(window, c.button);

        EXPECT_EQ(own.progress(), c.progress);
        for (const WorkSeen& seen : working) {
            SCOPED_TRACE(seen.text);
            EXPECT_TRUE(seen.lineShown);
            EXPECT_FALSE(seen.subtitleShown);
            EXPECT_TRUE(seen.busy);
            EXPECT_GE(seen.contrast, 4.5);
        }
        // Without this, the loop after it would pass even if no box had appeared.
        ASSERT_FALSE(atBoxes.empty());
        for (const WorkSeen& seen : atBoxes) EXPECT_FALSE(seen.busy);
        const WorkSeen after = workSeen(window);
        EXPECT_FALSE(window.workLine().label().isVisible());
        EXPECT_TRUE(after.subtitleShown);
        EXPECT_FALSE(after.busy);
    }
}

// The robot's count and how to stop it go to the window's line as it types.
TEST_F(MainWindow, ARobotRunShowsTheValuesTypedAndHowToStopIt) {
    // The recorded input writes the robot's actions here instead of typing them. The environment
    // holds a reference to it, so it is declared before the robot and the window and outlives
    // both.
    std::vector<RobotAction> plan;
    RobotEnvironment robot(
        [&plan] {
            // The screen size is made up, which keeps the run independent of the screen the test
            // has.
            return std::make_unique<RecordingInput>(ScreenSize{1366, 768}, plan);
        },
        [](RobotEnvironment::Seconds) {});
    dialogs.answerFile((fs::path(RATEDESK_FIXTURES_DIR) / "robot" / "three_rows.xlsx").string());
    Window window(env, std::move(robot));
    ASSERT_TRUE(shownOnScreen(window));
    press(window, "pushButton");
    std::vector<WorkSeen> working;
    dialogs.onProgress([&](const std::string& text) { working.push_back(workSeen(window, text)); });
    run(window, "Bcargo");

    const std::string stop = "To stop, move the pointer into the top-left corner.";
    // Three values give four texts: one before the first value is typed, then one after each.
    // Every text repeats how to stop the run.
    EXPECT_EQ(dialogs.progress(),
              (std::vector<std::string>{
                  "Typing the values of three_rows.xlsx. " + stop, "1 of 3 values typed. " + stop,
                  "2 of 3 values typed. " + stop, "3 of 3 values typed. " + stop}));
    for (const WorkSeen& seen : working) {
        SCOPED_TRACE(seen.text);
        EXPECT_TRUE(seen.lineShown);
        EXPECT_GE(seen.contrast, 4.5);
    }
    // The counts alone would not show that anything was typed; the recorded actions do.
    EXPECT_FALSE(plan.empty());
    EXPECT_EQ(dialogs.transcript().back(), "box information Process Status: Process Completed");
    EXPECT_FALSE(window.workLine().label().isVisible());
}

TEST_F(MainWindow, RateFeedingButtonRunsTheRateFeedingJob) {
    dialogs.answerFile("");  // cancelled: the job's failure path, before any input
    Window window(env);
    window.show();
    press(window, "pushButton");
    run(window, "Bcargo");
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].title, "Select excel file");
    const std::vector<JournalEntry> records = log->latest(10, false);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].path, "Job_Details/CargoWise_Automation/0x1/");
    // The time in "End" changes from run to run, so it is compared with itself. at throws if the
    // key is missing, and comparing the whole record rules out further keys.
    EXPECT_EQ(records[0].record,
              (nlohmann::json{{"Status", "Fail"}, {"End", records[0].record.at("End")}}));
    EXPECT_EQ(dialogs.transcript().back(), "job box error Error: Invalid Excel File");
    EXPECT_TRUE(window.isVisible());
}

// The table without the GUI has no checker to run; the desktop's adds it
// and changes nothing else.
TEST(DesktopToolTable, TheGuiProvidesTheCheckerAndOnlyIt) {
    const std::vector<ToolEntry> desktop = desktopToolTable();
    // Has to hold before the loop, which uses one index for both tables and so also checks that
    // the order is the same.
    ASSERT_EQ(desktop.size(), toolTable().size());
    for (std::size_t i = 0; i < desktop.size(); ++i) {
        SCOPED_TRACE(std::string(desktop[i].title));
        EXPECT_EQ(desktop[i].id, toolTable()[i].id);
        EXPECT_EQ(desktop[i].button, toolTable()[i].button);
        const bool checker = desktop[i].id == ToolId::CoordinateChecker;
        EXPECT_TRUE(desktop[i].tool);
        // True for all tools but the checker: the plain table has a routine for each of the others
        // and none for that one.
        EXPECT_EQ(static_cast<bool>(toolTable()[i].tool), !checker);
    }
}

// The checker's window is modal (the watcher finds it as the active modal
// widget), so the main window takes no input while it is open; once it is
// closed the main window takes presses again. No record, no box.
TEST_F(MainWindow, CoordinateCheckerButtonOpensTheCheckerUntilItIsClosed) {
    Window window(env);
    window.show();
    press(window, "pushButton");
    struct Seen {
        QSize size;
        bool hasIcon = false;
        bool buttonFills = false;
        QRgb middle = 0;
    };
    std::vector<Seen> seen;
    // The watcher has to be in place before the press, which does not return while the checker is
    // open. Everything is measured inside the callback, before it closes the window.
    ModalWatcher watcher([&](QWidget& modal) {
        const auto* button = modal.findChild<QPushButton*>();
        seen.push_back(
            {modal.size(), !modal.windowIcon().isNull(),
             button != nullptr && button->geometry() == modal.rect() && button->text().isEmpty(),
             modal.grab().toImage().pixel(5, 5)});
        modal.close();
    });
    press(window, "xyz");  // returns once the checker has closed
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].size, QSize(10, 10));
    EXPECT_TRUE(seen[0].hasIcon);
    EXPECT_TRUE(seen[0].buttonFills);
    // (5, 5) is in the middle of the 10 by 10 window. qRgb gives a fully opaque colour, so a
    // translucent red would not pass.
    EXPECT_EQ(seen[0].middle, qRgb(255, 0, 0));

    // The first press opened the menu, so this one has to hide it, which shows that the main
    // window takes input again.
    press(window, "pushButton");
    EXPECT_FALSE(frame(window, "frame_2").isVisible());
    EXPECT_TRUE(log->latest(10, false).empty());
    EXPECT_TRUE(dialogs.transcript().empty());
}

TEST_F(MainWindow, ACheckerWithoutItsIconSaysSoAndTheMainWindowGoesOn) {
    std::filesystem::remove(folder.file("Ondrel.ico"));
    Window window(env);
    window.show();
    press(window, "pushButton");
    ModalWatcher watcher([](QWidget& modal) { modal.close(); });
    // Started after the window was built, so that only what the press itself writes is caught.
    testing::internal::CaptureStderr();
    press(window, "xyz");
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("Coordinate checker"), std::string::npos) << told;
    EXPECT_NE(told.find("Ondrel.ico"), std::string::npos) << told;
    // No modal window was seen at all: without its icon the checker does not open, not even for a
    // moment.
    EXPECT_EQ(watcher.seen(), 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(log->latest(10, false).empty());
    EXPECT_TRUE(dialogs.transcript().empty());
}

TEST_F(MainWindow, IncompleteFormNamesTheFileAndTheWidget) {
    const std::pair<const char*, const char*> cases[] = {
        {"name=\"excelFrame\"", "QFrame named \"excelFrame\""},
        {"name=\"frame_2\"", "QFrame named \"frame_2\""},
        {"name=\"Balarm\"", "named \"Balarm\""},
    };
    for (const auto& [element, expected] : cases) {
        SCOPED_TRACE(element);
        WorkingFolder own;
        // name=" is six characters long, so the insertion falls just inside the quotes:
        // name="excelFrame" becomes name="old_excelFrame". The form stays valid and merely lacks
        // the expected name. Each case edits a folder of its own, so the changes do not add up.
        own.edit("UserInterface.ui", element, std::string(element).insert(6, "old_"));
        try {
            Window window(env);
            // Reached only if the constructor did not throw. An exception of another type is not
            // caught here and fails the test too.
            ADD_FAILURE() << "built from an incomplete form";
        } catch (const FormError& e) {
            EXPECT_NE(std::string(e.what()).find("UserInterface.ui"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
}

// A form older than a tool has no button for it: the window goes without
// that tool, says so once (stderr and a warning box with the details), and
// the other tools run as ever.
TEST_F(MainWindow, FormWithoutAToolsButtonStartsWithoutThatToolAndSaysSoOnce) {
    {
        std::stringstream content;
        content << std::ifstream(folder.file("UserInterface.ui")).rdbuf();
        std::string text = content.str();
        // Matches the form's text exactly, indentation included, so reformatting the form makes
        // the assertion below fail.
        const auto from = text.find("   <widget class=\"QPushButton\" name=\"btnMSC\">");
        ASSERT_NE(from, std::string::npos);
        const std::string end = "</widget>\n";
        // Removes everything from the opening tag to the end of the first closing tag after it.
        // That is the whole button only because no other widget is nested in it.
        text.erase(from, text.find(end, from) + end.size() - from);
        // The temporary stream is closed at the end of this statement, so the shortened form is
        // complete on disk before the window reads it.
        std::ofstream(folder.file("UserInterface.ui"), std::ios::trunc) << text;
    }
    testing::internal::CaptureStderr();
    Window window(env);
    const std::string told = testing::internal::GetCapturedStderr();
    const std::string said = "The form UserInterface.ui (in " + folder.path().generic_string() +
                             ") has no button named \"btnMSC\": the window is without \"Excel "
                             "automation for MSC\".";
    // Compared as a whole, so a second message, or the same one twice, would fail.
    EXPECT_EQ(told, "ratedesk: " + said + "\n");
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Warning);
    EXPECT_EQ(dialogs.boxes()[0].title, "RateDesk");
    EXPECT_EQ(dialogs.boxes()[0].text,
              "UserInterface.ui has no button for 1 tool; the window opens without it.");
    EXPECT_EQ(dialogs.boxes()[0].details, said + "\n");

    window.show();
    EXPECT_EQ(window.findChild<QWidget*>("btnMSC"), nullptr);
    openExcelFrame(window);
    EXPECT_EQ(window.findChild<QAbstractButton*>("btnHAPAG")->toolTip(),
              "Excel automation for HAPAG");
    dialogs.answerFile("");
    run(window, "btnHAPAG");
    // The warning from the start and the error of this job: neither showing the window nor running
    // a tool has repeated the warning.
    EXPECT_EQ(dialogs.boxes().size(), 2u);
    EXPECT_EQ(dialogs.boxes().back().text, "Invalid Excel File");
    ASSERT_EQ(log->latest(10, false).size(), 1u);
    EXPECT_EQ(log->latest(10, false)[0].path, "Job_Details/Excel_Automation/HAPAG/0x1/");
}

TEST_F(MainWindow, MissingFormIsReportedInACriticalBox) {
    std::filesystem::remove(folder.file("UserInterface.ui"));
    QString boxText;
    // Closing whatever modal window appears lets execute return. The box is gone by then, so its
    // text is copied out for the check at the end.
    ModalWatcher watcher([&boxText](QWidget& modal) {
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
            boxText = box->text();
        }
        modal.close();
    });
    int argc = 0;
    // Returns normally although the form is missing: the error ends in the box and does not reach
    // the caller as an exception.
    Window::execute(env, argc, nullptr);
    EXPECT_EQ(watcher.seen(), 1);
    EXPECT_TRUE(boxText.contains("UserInterface.ui")) << boxText.toStdString();
}

}  // namespace
}  // namespace ratedesk
