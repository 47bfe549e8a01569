// "Notifications": the job history window on a real journal, with real
// conversions of the planted OOCL sheets behind its rows, under Xvfb.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/gui/HistoryWindow.h"
#include "app/gui/Window.h"
#include "app/joblog/JobLog.h"
#include "app/joblog/Journal.h"
#include "tests/changes/Conversions.h"
#include "tests/app/gui/WindowTest.h"
#include "tests/support/GuiTestSupport.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kLoadBound = 60000;  // a bound for a load that is expected, never a measure

// The constructor fills the journal before a window exists: a conversion of oocl_before, a failed
// HSUD job, a login and a conversion of oocl_after, in that order. The tests count on the reverse
// of it as rows: 0 is oocl_after, 1 is HSUD, 2 is oocl_before, and the login has no row. A push
// added or moved here shifts the row numbers used throughout the tests.
class HistoryWindowTest : public test::WindowTest {
  protected:
    HistoryWindowTest() {
        const std::string folderText = folder.path().string();
        const auto pair = test::convertPlanted("oocl", folder.path());
        const std::string before = folderText + "/oocl_before", after = folderText + "/oocl_after";
        // The file name in the record is a filler. The names the tests expect in the Source and
        // Outputs cells come from the details pushed beside it.
        const auto ooclRecord = [](long long lines) {
            return json{{"Status", "Success"},
                        {"File Name ", "oocl_x"},
                        {"Number Of Lines Processed", lines}};
        };
        const std::string ooclPath = "Job_Details/Excel_Automation/OOCL/0x1/";
        log->push(ooclPath, ooclRecord(12),
                  {{"tool", "oocl"},
                   {"sources", {folderText + "/sheets/oocl_before.xlsx"}},
                   {"outputs", {pair.before, before + "_CubicValues.xls"}},
                   {"unresolved", json::array()}});
        // The record's "Error" and the details' "cause" differ on purpose: the Outcome cell has to
        // show the cause.
        log->push("Job_Details/Excel_Automation/HSUD/0x1/",
                  {{"Status", "Fail"},
                   {"Process Ended at", "2021-03-04 09:15:07"},
                   {"Error", "Couldnt find the correct excel file "}},
                  {{"tool", "hsud"},
                   {"sources", {folderText + "/sheets/SUD.xlsx"}},
                   {"outputs", json::array()},
                   {"unresolved", json::array()},
                   {"cause", "sheet \"Rates\": no cell holds \"POL\""}});
        log->push("Login_Details/0x1/", {{"User", "ann@example.com"}});
        // Two names with counts 3 and 1: the Unresolved cell shows 2, the number of names, and not
        // their sum of 4.
        newest_ =
            log->push(ooclPath, ooclRecord(12),
                      {{"tool", "oocl"},
                       {"sources", {folderText + "/sheets/oocl_after.xlsx"}},
                       {"outputs", {pair.after, after + "_CubicValues.xls"}},
                       {"unresolved",
                        {{{"text", "Wenzhou"}, {"count", 3}}, {{"text", "Xiamen"}, {"count", 1}}}}})
                .id;
        // The refusal is written straight into the journal file, so no database has to answer. Row
        // 0's Delivery cell and the button that sends again both rest on this state.
        Journal(folder.file("journal.sqlite")).markRefused(newest_, "HTTP 400: Invalid data");
    }

    // The callback stands in for the desktop's opener: it notes the local path in opened and
    // reports success. It captures the fixture, which outlives the window a test holds. The window
    // comes back loaded but not shown.
    std::unique_ptr<HistoryWindow> openHistory() {
        auto window = std::make_unique<HistoryWindow>(*log, [this](const QUrl& url) {
            opened.push_back(url.toLocalFile().toStdString());
            return true;
        });
        waitForLoad(*window);
        return window;
    }
    // The spy is connected after the window was built, so this works because the load reports from
    // the event loop and not from within the constructor. Call it once per load, before the event
    // loop has run, or the signal is missed and the wait runs to its bound.
    static void waitForLoad(HistoryWindow& window) {
        QSignalSpy loaded(&window, &HistoryWindow::loaded);
        ASSERT_TRUE(loaded.wait(kLoadBound));
    }
    // Reads through the filter, so row counts the rows left by the filters, in the order they are
    // shown.
    static QString cell(HistoryWindow& w, int row, int column) {
        return w.filter().index(row, column).data().toString();
    }

    std::int64_t newest_ = 0;
    std::vector<std::string> opened;
};

TEST_F(HistoryWindowTest, ListsTheJobsNewestFirstWithWhatEachDid) {
    const auto w = openHistory();
    ASSERT_EQ(w->filter().rowCount(), 3) << "the sign-in is no job";
    EXPECT_EQ(cell(*w, 0, HistoryModel::Tool), "OOCL converter");
    EXPECT_EQ(cell(*w, 0, HistoryModel::Source), "oocl_after.xlsx");
    EXPECT_EQ(cell(*w, 0, HistoryModel::Outcome), "Success");
    EXPECT_EQ(cell(*w, 0, HistoryModel::Lines), "12");
    EXPECT_EQ(cell(*w, 0, HistoryModel::Unresolved), "2");
    EXPECT_EQ(cell(*w, 0, HistoryModel::Outputs),
              "oocl_after_Filled.xls, oocl_after_CubicValues.xls");
    EXPECT_EQ(cell(*w, 0, HistoryModel::Delivery), "refused: HTTP 400: Invalid data");
    EXPECT_EQ(cell(*w, 1, HistoryModel::Tool), "HSUD converter");
    EXPECT_EQ(cell(*w, 1, HistoryModel::Outcome), "Fail: sheet \"Rates\": no cell holds \"POL\"");
    EXPECT_EQ(cell(*w, 1, HistoryModel::Delivery), "kept here (no database address)");
    EXPECT_EQ(cell(*w, 2, HistoryModel::Source), "oocl_before.xlsx");
    // The time of the push is not fixed, so the length stands for the form: a date of 10
    // characters, a space and a time of 8 make 19.
    EXPECT_EQ(cell(*w, 0, HistoryModel::When).size(), 19);
    EXPECT_FALSE(w->windowIcon().isNull());
    EXPECT_NE(w->layout(), nullptr);
}

TEST_F(HistoryWindowTest, FiltersByToolAndOutcomeAndSearchesFileNames) {
    const auto w = openHistory();
    // The boxes are found by position, tools first and outcomes second, so the order in which the
    // window creates them matters here. Index 0 in either box lifts its restriction.
    auto* tools = w->findChildren<QComboBox*>().at(0);
    auto* outcomes = w->findChildren<QComboBox*>().at(1);
    auto* search = w->findChild<QLineEdit*>();
    tools->setCurrentIndex(tools->findText("HSUD converter"));
    EXPECT_EQ(w->filter().rowCount(), 1);
    // Each filter is lifted before the next is tried, because they apply together: HSUD with
    // Success would leave no row.
    tools->setCurrentIndex(0);
    outcomes->setCurrentIndex(outcomes->findText("Success"));
    EXPECT_EQ(w->filter().rowCount(), 2);
    outcomes->setCurrentIndex(outcomes->findText("Fail"));
    EXPECT_EQ(w->filter().rowCount(), 1);
    outcomes->setCurrentIndex(0);
    search->setText("BEFORE");  // in any case, source and output names alike
    ASSERT_EQ(w->filter().rowCount(), 1);
    EXPECT_EQ(cell(*w, 0, HistoryModel::Source), "oocl_before.xlsx");
    // Found in an output's name alone, oocl_after_CubicValues.xls; the source is oocl_after.xlsx.
    search->setText("after_cubic");
    EXPECT_EQ(w->filter().rowCount(), 1);
    search->setText("no such file");
    EXPECT_EQ(w->filter().rowCount(), 0);
}

TEST_F(HistoryWindowTest, WhatChangedSinceThePreviousConversionOpensItsPage) {
    const auto w = openHistory();
    w->table().selectRow(0);
    // Buttons go by position as well: 3 compares with the previous conversion, 2 sends again.
    auto* changes = w->findChildren<QPushButton*>().at(3);
    ASSERT_TRUE(changes->isEnabled());
    changes->click();
    const std::string page = folder.path().string() + "/oocl_after_changes.html";
    // As paths: Windows writes the folder's separators as "\\", the file's as "/".
    ASSERT_EQ(opened.size(), 1u) << w->message().toStdString();
    ASSERT_EQ(fs::path(opened[0]), fs::path(page));
    std::stringstream text;
    text << std::ifstream(page).rdbuf();
    EXPECT_NE(text.str().find("1 rate up, 1 rate down, 3 validity changes, 3 new lanes, 3 dropped "
                              "lanes."),
              std::string::npos);
    // The comparison is with row 2, the previous conversion by the same tool; the HSUD job between
    // them is passed over.
    EXPECT_EQ(w->message().toStdString(),
              "Since oocl_before.xlsx: 1 rate up, 1 rate down, 3 validity changes, 3 new lanes, "
              "3 dropped lanes.");
    // The oldest has none before it; a failed job has nothing to compare.
    w->table().selectRow(1);
    EXPECT_FALSE(changes->isEnabled());
    w->table().selectRow(2);
    changes->click();
    // Still the one page opened above: without an earlier conversion the click gives a message and
    // opens nothing.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_NE(w->message().indexOf("No earlier conversion of OOCL converter"), -1);
}

TEST_F(HistoryWindowTest, OutputsFolderUnresolvedPlacesAndSendingAgain) {
    const auto w = openHistory();
    w->table().selectRow(0);
    w->openOutputsFolder();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(fs::path(opened[0]), folder.path());
    // One line per name, with a tab and an empty code column to be filled in; the counts are left
    // out.
    EXPECT_EQ(w->unresolvedTable(), "Wenzhou\t\nXiamen\t\n");
    // Set up before showUnresolved is called, since the dialog has to be handled while that call
    // is running: the clipboard is read straight after it.
    test::whenShown<QDialog>(
        [](QDialog& dialog) {
            auto* table = dialog.findChild<QTableWidget*>();
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table->columnCount(), 2);
            EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Name");
            EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Code");
            EXPECT_EQ(table->item(1, 0)->text(), "Xiamen");
            EXPECT_EQ(table->item(1, 1)->text(), "");
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                if (button->text() == "Copy") button->click();
            dialog.reject();
        },
        "no table of unresolved places");
    w->showUnresolved();
    EXPECT_EQ(QApplication::clipboard()->text(), "Wenzhou\t\nXiamen\t\n");

    auto* sendAgain = w->findChildren<QPushButton*>().at(2);
    ASSERT_TRUE(sendAgain->isEnabled());
    // The spy has to be there before the click, so that the signal of the reload it starts cannot
    // be missed.
    QSignalSpy loaded(w.get(), &HistoryWindow::loaded);
    sendAgain->click();
    ASSERT_TRUE(loaded.wait(kLoadBound));
    EXPECT_EQ(log->entry(newest_)->state, DeliveryState::Pending);
    // Sending again changes the state from refused to waiting but keeps the last reason in view.
    EXPECT_EQ(cell(*w, 0, HistoryModel::Delivery), "waiting: HTTP 400: Invalid data");
    w->table().selectRow(0);
    EXPECT_FALSE(sendAgain->isEnabled());
}

// The whole kept history, read off the GUI thread: every row is there and
// the filters run over all of them.
TEST(HistoryWindowLoad, TenThousandRecords) {
    JobLog log({"", "", ""}, nullptr);
    // i % 10 is 0 for 0, 10 and so on to 9990, so 1000 of the 10000 records fail. The last one
    // pushed, 9999, has to come first in the list.
    for (int i = 0; i < 10000; ++i)
        log.push("Job_Details/Excel_Automation/HAPAG/0x1/",
                 {{"Status", i % 10 ? "Success" : "Fail"}, {"Number Of Lines Processed", i}},
                 {{"tool", "hapag"},
                  {"sources", {"/rates/Quotation " + std::to_string(i) + ".xlsx"}},
                  {"outputs", json::array()},
                  {"unresolved", json::array()}});
    HistoryWindow w(log, [](const QUrl&) { return true; });
    QSignalSpy loaded(&w, &HistoryWindow::loaded);
    w.show();
    ASSERT_TRUE(loaded.wait(kLoadBound));
    EXPECT_EQ(w.model().rowCount(), 10000);
    EXPECT_EQ(w.filter().index(0, HistoryModel::Source).data().toString(), "Quotation 9999.xlsx");
    w.findChildren<QComboBox*>().at(1)->setCurrentIndex(2);  // Fail
    EXPECT_EQ(w.filter().rowCount(), 1000);
    // The text also matches "Quotation 999.xlsx", but 999 % 10 is 9, so that job succeeded and the
    // Fail filter, still set, drops it.
    w.findChild<QLineEdit*>()->setText("quotation 999");
    EXPECT_EQ(w.filter().rowCount(), 1);  // 9990 of the 9990 to 9999, the failed one
}

// The "Notifications" button opens the history; closing the main window
// still ends the program.
TEST_F(HistoryWindowTest, TheNotificationsButtonOpensIt) {
    Window window(env);
    window.show();
    auto* button = window.findChild<QAbstractButton*>("Balarm");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "Notifications");
    button->click();
    ASSERT_NE(window.history(), nullptr);
    waitForLoad(*window.history());
    EXPECT_TRUE(window.history()->isVisible());
    // Qt ends the program when the last window with this attribute closes. Without it, a history
    // left open does not keep the program running.
    EXPECT_FALSE(window.history()->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_EQ(window.history()->filter().rowCount(), 3);
}

}  // namespace
}  // namespace ratedesk

namespace ratedesk {
namespace {

// Writes docs/history-window.png. Not part of the test run:
//   build/tests/gui_tests --gtest_also_run_disabled_tests --gtest_filter='*HistoryScreenshot*'
TEST_F(HistoryWindowTest, DISABLED_HistoryScreenshotForTheDocs) {
    const auto w = openHistory();
    w->show();
    w->table().selectRow(0);
    // The click fills the message line, so the picture shows a comparison's result too.
    w->findChildren<QPushButton*>().at(3)->click();
    QApplication::processEvents();
    w->grab().save(
        QString::fromStdString(std::string(RATEDESK_SOURCE_DIR) + "/docs/history-window.png"));
}

}  // namespace
}  // namespace ratedesk
