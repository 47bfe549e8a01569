// Sheets dropped on the main window: a folder converts off the GUI thread
// with the window's work line and ends in one table of results; one file runs as
// its carrier's button would, with the file already chosen. Qt's own drag
// and drop events are sent, as a drag from another program cannot be
// scripted on a bare X server.

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTableWidget>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/gui/BatchResults.h"
#include "app/gui/Window.h"
#include "app/joblog/JobLog.h"
#include "tests/app/gui/WindowTest.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/WindowWait.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;

class WindowDrop : public test::WindowTest {
  protected:
    WindowDrop() {
        copyFixture("msc/port_codes.xlsx", "port_codes.xlsx");
        copyFixture("hyundai/hyundai_rates.xls", "in/HMM.xls");
        copyFixture("hsud/hsud_realistic.xlsx", "in/week 12.xlsx");
        copyFixture("hsud/hsud_no_agreement_date.xlsx", "in/broken.xlsx");
    }

    // Drags the paths over the window and drops them; true when the window
    // took the drag.
    static bool drop(Window& window, const std::vector<fs::path>& paths) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const fs::path& path : paths)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path.string())));
        mime.setUrls(urls);
        const QPoint middle = window.rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(middle, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &dropped);
        return dropped.isAccepted();
    }
};

TEST_F(WindowDrop, AFolderConvertsSideBySideAndEndsInOneTableOfResults) {
    Window window(env);
    ASSERT_TRUE(shownOnScreen(window));
    ASSERT_TRUE(drop(window, {folder.file("in")}));

    // The drop has returned before any work began; the window is busy.
    EXPECT_TRUE(window.busy());
    EXPECT_TRUE(log->latest(10, JournalFilter::All).empty());
    EXPECT_FALSE(drop(window, {folder.file("in/HMM.xls")}));  // one batch at a time
    // The sheets convert while the window goes on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.converting(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.workLine().label().text().startsWith("Converting 3 sheets: "); },
        60000))
        << window.workLine().label().text().toStdString();
    test::untilIdle(window);

    // No box at all: one table of the sheets instead.
    EXPECT_TRUE(dialogs.boxes().empty()) << dialogs.transcript().back();
    BatchResults* results = window.batchResults();
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->isVisible());
    EXPECT_EQ(results->summary().text().toStdString(), "2 sheets converted, 1 failed");
    const QTableWidget& table = results->table();
    ASSERT_EQ(table.rowCount(), 3);
    std::map<std::string, std::vector<std::string>> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        std::vector<std::string> cells;
        for (int col = 0; col < table.columnCount(); ++col)
            cells.push_back(table.item(row, col)->text().toStdString());
        rows[cells[0]] = cells;
    }
    // The import check's warning box, gathered.
    EXPECT_EQ(rows["HMM.xls"],
              (std::vector<std::string>{"HMM.xls", "Hyundai", "21", "0", "converted, 1 warning",
                                        "HMM_Filled.xls, HMM_CubicValues.xls"}));
    EXPECT_EQ(rows["week 12.xlsx"][1], "HSUD");
    EXPECT_EQ(rows["week 12.xlsx"][2], "7");
    EXPECT_EQ(rows["week 12.xlsx"][3], "9");
    EXPECT_EQ(rows["week 12.xlsx"][4].rfind("converted, ", 0), 0u) << rows["week 12.xlsx"][4];
    EXPECT_EQ(rows["broken.xlsx"][4].rfind("failed: no carrier's layout fits; Hyundai: ", 0), 0u)
        << rows["broken.xlsx"][4];
    EXPECT_EQ(rows["broken.xlsx"][5], "");

    // Sorted by a column, and the sheet's problems shown on demand.
    const_cast<QTableWidget&>(table).sortItems(BatchResults::Lines, Qt::DescendingOrder);
    EXPECT_EQ(table.item(0, 0)->text().toStdString(), "HMM.xls");  // 21 before 7, as numbers
    int week12 = -1;
    for (int row = 0; row < table.rowCount(); ++row)
        if (table.item(row, 0)->text() == "week 12.xlsx") week12 = row;
    ASSERT_GE(week12, 0);
    const_cast<QTableWidget&>(table).selectRow(week12);
    EXPECT_FALSE(results->problems().isVisible());
    ASSERT_TRUE(results->showProblemsButton().isEnabled());
    QTest::mouseClick(&results->showProblemsButton(), Qt::LeftButton);
    EXPECT_TRUE(results->problems().isVisible());
    EXPECT_TRUE(results->problems().toPlainText().startsWith("Warning: "))
        << results->problems().toPlainText().toStdString();
    EXPECT_TRUE(dialogs.requests().empty());
    EXPECT_FALSE(window.workLine().label().isVisible());

    EXPECT_TRUE(fs::exists(folder.file("in/HMM_Filled.xls")));
    EXPECT_TRUE(fs::exists(folder.file("in/week 12_CubicValues.xls")));
    std::vector<std::string> paths;
    for (const JournalEntry& entry : log->latest(10, JournalFilter::All))
        paths.push_back(entry.path);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"Job_Details/Excel_Automation/HSUD/0x1/",
                                               "Job_Details/Excel_Automation/Hyundai/0x1/"}));
}

TEST_F(WindowDrop, OneFileRunsAsItsCarriersButtonWithTheFileChosen) {
    Window window(env);
    ASSERT_TRUE(shownOnScreen(window));
    ASSERT_TRUE(drop(window, {folder.file("in/week 12.xlsx")}));

    // Answered at once: the job starts after the drop has returned.
    EXPECT_TRUE(window.busy());
    EXPECT_FALSE(window.converting());
    EXPECT_TRUE(dialogs.boxes().empty());
    EXPECT_TRUE(log->latest(10, JournalFilter::All).empty());
    test::untilIdle(window);
    EXPECT_TRUE(dialogs.requests().empty());  // no file dialog
    ASSERT_EQ(dialogs.boxes().size(), 2u);
    EXPECT_EQ(dialogs.boxes()[0].title, "Warning");
    EXPECT_EQ(dialogs.boxes()[1].text, "Process Completed");
    EXPECT_TRUE(dialogs.boxes()[1].fromOwnerWindow);
    const auto records = log->latest(10, JournalFilter::All);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].path, "Job_Details/Excel_Automation/HSUD/0x1/");
    EXPECT_EQ(records[0].record.at("File Name "), "week 12");
}

// Closed, and told to stop, between the drop's answer and the start of its
// work: no work begins, and the window closes.
TEST_F(WindowDrop, AClosedWindowBeginsNoDroppedWork) {
    Window window(env);
    ASSERT_TRUE(shownOnScreen(window));
    ASSERT_TRUE(drop(window, {folder.file("in")}));
    dialogs.answerChoice(true);
    window.close();  // before the event loop has run again
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 60000));
    EXPECT_FALSE(window.busy());
    EXPECT_FALSE(fs::exists(folder.file("in/HMM_Filled.xls")));
    EXPECT_TRUE(log->latest(10, JournalFilter::All).empty());
    EXPECT_EQ(window.batchResults(), nullptr);
}

}  // namespace
}  // namespace ratedesk
