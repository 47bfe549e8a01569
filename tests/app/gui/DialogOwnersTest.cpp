// Every box and dialog the program shows belongs to its window: on the X
// server each is transient for the main window (WM_TRANSIENT_FOR, so the
// window manager keeps it with the window and gives it no taskbar entry of
// its own) and opens centred over it, moved inside the screen where it would
// not fit, the rate difference finder's two file dialogs and the batch's
// table of results among them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/gui/BatchResults.h"
#include "app/gui/QtDialogs.h"
#include "app/gui/Window.h"
#include "tests/app/gui/WindowTest.h"
#include "tests/app/gui/XWindows.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/HyundaiWorkbook.h"

namespace ratedesk {
namespace {

// Where a shown dialog is and whom it belongs to, as the X server has it.
struct Placement {
    std::string title;
    std::optional<unsigned long> transientFor;
    std::optional<test::ServerRect> rect;
};

Placement placementOf(QWidget& dialog) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    return {dialog.windowTitle().toStdString(), test::transientFor(dialog.winId()),
            test::windowOnServer(dialog.winId())};
}

class DialogOwners : public test::WindowTest {
  protected:
    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Owned by the main window, and over it: Qt centres a dialog's frame on
    // its owner (here the frame it assumes, there being no window manager)
    // and moves it inside the screen, which the main window's place and this
    // screen leave room for.
    void expectOwnedByTheWindow(const Placement& seen) {
        SCOPED_TRACE(seen.title);
        EXPECT_EQ(seen.transientFor, std::optional<unsigned long>(window.winId()));
        const std::optional<test::ServerRect> main = test::windowOnServer(window.winId());
        ASSERT_TRUE(main && seen.rect);
        EXPECT_TRUE(main->contains(seen.rect->x + seen.rect->width / 2,
                                   seen.rect->y + seen.rect->height / 2))
            << "the dialog at " << seen.rect->x << "," << seen.rect->y << " (" << seen.rect->width
            << "x" << seen.rect->height << ") is not over the window at " << main->x << ","
            << main->y << " (" << main->width << "x" << main->height << ")";
    }

    QtDialogs qtDialogs;
    JobEnvironment qtEnv = environmentFor(*log, qtDialogs);
    Window window{qtEnv};
};

// Asked one after the other as the tools ask them: the rate difference
// finder's second file dialog while the first one's owner still lives.
TEST_F(DialogOwners, TheToolsDialogsAndTheJobRunsBoxesBelongToTheWindow) {
    const std::unique_ptr<OwnerWindow> first = qtDialogs.makeOwnerWindow(OwnerPlacement::Centred);
    const std::unique_ptr<OwnerWindow> second = qtDialogs.makeOwnerWindow(OwnerPlacement::Centred);
    const std::unique_ptr<OwnerWindow> msc = qtDialogs.makeOwnerWindow(OwnerPlacement::NotCentred);
    const FileRequest request{.title = "Select Old Excel File",
                              .filters = {{"excel files", "*.xls"}},
                              .startFolder = folder.path().string()};
    FileRequest newSheet = request;
    newSheet.title = "Select New Excel File";
    const std::vector<std::pair<std::string, std::function<void()>>> shown = {
        {"first file dialog", [&] { first->askOpenFile(request); }},
        {"second file dialog", [&] { second->askOpenFile(newSheet); }},
        {"file dialog of an owner not centred", [&] { msc->askOpenFile(request); }},
        {"tool's box", [&] { second->showBox(BoxKind::Information, "Process Status", "Done"); }},
        {"tool's box with details",
         [&] { second->showDetailedBox(BoxKind::Warning, "Import Check", "1 row", "A4: error"); }},
        {"tool's question",
         [&] { second->offerChoice("Rate changes", "1 rate changed.", "Show report"); }},
        {"job run's box",
         [&] { qtDialogs.showBox(BoxKind::Error, "Error", "Invalid Excel File"); }},
        {"job run's box with details",
         [&] {
             qtDialogs.showDetailedBox(BoxKind::Information, "Process Status", "1 sheet converted",
                                       "a.xlsx: hyundai, 3 lines");
         }},
    };
    for (const auto& [what, show] : shown) {
        SCOPED_TRACE(what);
        std::vector<Placement> seen;
        test::ModalWatcher watcher([&](QWidget& dialog) {
            seen.push_back(placementOf(dialog));
            dialog.close();
        });
        show();
        ASSERT_EQ(seen.size(), 1u);
        expectOwnedByTheWindow(seen[0]);
    }
}

// The rate difference finder from its button: its work runs on a worker
// thread and asks through the window's dialogs, each question handed to the
// GUI thread.
TEST_F(DialogOwners, TheRateDifferenceFindersDialogsAndBoxesBelongToTheWindow) {
    std::vector<test::HyundaiRow> rows{{std::string("CNSHA"), {900.0, 1000.0, 1050.0}}};
    test::writeHyundaiWorkbook(folder.file("jan.xls"), rows);
    rows[0].rates[1] = 1100.0;
    test::writeHyundaiWorkbook(folder.file("feb.xls"), rows);
    std::vector<std::string> files{folder.file("jan.xls").string(),
                                   folder.file("feb.xls").string()};
    std::vector<Placement> seen;
    test::ModalWatcher watcher([&](QWidget& dialog) {
        seen.push_back(placementOf(dialog));
        if (auto* fileDialog = qobject_cast<QFileDialog*>(&dialog);
            fileDialog != nullptr && !files.empty()) {
            // Typed into its name field, as a user may.
            auto* name = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(files.front()));
            files.erase(files.begin());
            static_cast<QDialog*>(fileDialog)->accept();  // QFileDialog hides it
            return;
        }
        dialog.close();
    });
    for (const char* button : {"pushButton", "BNotify"}) {
        auto* pressed = window.findChild<QAbstractButton*>(button);
        ASSERT_NE(pressed, nullptr) << button;
        QTest::mouseClick(pressed, Qt::LeftButton);
    }
    test::untilIdle(window);

    std::vector<std::string> titles;
    for (const Placement& placement : seen) titles.push_back(placement.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Select Old Excel File", "Select New Excel File",
                                                "Process Status", "Rate changes"}));
    for (const Placement& placement : seen) expectOwnedByTheWindow(placement);
}

// The batch's table of results, after a folder is dropped onto the window.
TEST_F(DialogOwners, TheBatchsResultsBelongToTheWindow) {
    const std::vector<test::HyundaiRow> rows{{std::string("CNSHA"), {900.0, 1000.0, 1050.0}}};
    std::filesystem::create_directories(folder.file("in"));
    test::writeHyundaiWorkbook(folder.file("in/jan.xls"), rows);
    test::writeHyundaiWorkbook(folder.file("in/feb.xls"), rows);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.file("in").string()))});
    const QPoint middle = window.rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent dropped(middle, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &dropped);
    ASSERT_TRUE(dropped.isAccepted());
    test::untilIdle(window);

    BatchResults* results = window.batchResults();
    ASSERT_NE(results, nullptr);
    expectOwnedByTheWindow(placementOf(*results));
}

}  // namespace
}  // namespace ratedesk
