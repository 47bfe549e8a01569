// The Qt dialogs: owner window with the icon, file dialog and boxes.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "app/gui/QtDialogs.h"
#include "dialogs/SourceDialogs.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/Processes.h"

namespace ratedesk {
namespace {

// Stands in for the desktop's browser: QDesktopServices hands it the
// addresses it would open.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    // A slot because setUrlHandler gets only the name "open" and Qt finds it through the
    // meta-object; that is also why the class has Q_OBJECT and the .moc is included at the end.
    void open(const QUrl& url) { urls.push_back(url); }
};

namespace fs = std::filesystem;
using test::ModalWatcher;
using test::WorkingFolder;

// Two filters share a label and differ in pattern, so the dialog must show label and pattern
// together, as in "excel files (*.xls)", to keep them apart.
const FileRequest hapagRequest{
    .title = "Select HAPAG Excel Sheet",
    .filters = {{"excel files", "*.xls"}, {"excel files", "*.xlsx"}, {"all files", "*.*"}},
    .startFolder = "/"};

// What the file dialog showed for a request before it was cancelled, and
// what asking gave.
struct CancelledFileDialog {
    QString title, selectedFilter, directory;
    QStringList filters;
    // Starts at a mode the tests do not expect, so a dialog that was never seen cannot pass as
    // ExistingFile.
    QFileDialog::FileMode mode = QFileDialog::Directory;
    std::string answer;
};

// askOpenFile returns only once its modal dialog is closed, so the watcher is set up first; it
// copies what the dialog shows into `seen` and then rejects it. The request's answer is added
// after that, when the call comes back.
CancelledFileDialog cancelFileDialog(const FileRequest& request) {
    QtDialogs dialogs;
    const std::unique_ptr<OwnerWindow> owner = dialogs.makeOwnerWindow(OwnerPlacement::Centred);
    CancelledFileDialog seen;
    ModalWatcher watcher([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        seen.title = dialog->windowTitle();
        seen.filters = dialog->nameFilters();
        seen.selectedFilter = dialog->selectedNameFilter();
        seen.directory = dialog->directory().absolutePath();
        seen.mode = dialog->fileMode();
        // Ends the dialog as Cancel does. It comes last because the fields above are read from the
        // open dialog.
        dialog->reject();
    });
    seen.answer = owner->askOpenFile(request);
    return seen;
}

TEST(QtDialogs, OwnerWindowCarriesTheIconAndStaysHidden) {
    WorkingFolder folder;
    QtDialogs dialogs;
    const std::unique_ptr<OwnerWindow> owner = dialogs.makeOwnerWindow(OwnerPlacement::Centred);
    ASSERT_NE(owner, nullptr);
    QWidget* window = nullptr;
    // OwnerWindow gives no access to its widget here, so the test looks for it among the
    // application's top-level widgets by the two traits it checks: an icon and being hidden.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->windowIcon().isNull() && !top->isVisible()) window = top;
    }
    ASSERT_NE(window, nullptr);
    const QList<QSize> sizes = window->windowIcon().availableSizes();
    for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(256, 256)}) {
        EXPECT_TRUE(sizes.contains(size)) << size.width();
    }
}

// Each round has a working folder of its own: the first without the icon file, the second with
// plain text under its name. Both must end in an exception that names the file, whatever the
// exception's type.
TEST(QtDialogs, MissingOrBrokenIconFailsBeforeAnyDialog) {
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "broken" : "missing");
        WorkingFolder folder;
        std::filesystem::remove(folder.file("Ondrel.ico"));
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the icon is loaded.
        if (broken) std::ofstream(folder.file("Ondrel.ico")) << "not an icon";
        QtDialogs dialogs;
        // No modal is expected. Should one appear, it is closed and counted instead of holding up
        // the test.
        ModalWatcher watcher([](QWidget& modal) { modal.close(); });
        try {
            dialogs.makeOwnerWindow(OwnerPlacement::Centred);
            ADD_FAILURE() << "owner window without its icon";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("Ondrel.ico"), std::string::npos) << e.what();
        }
        EXPECT_EQ(watcher.seen(), 0);
    }
}

TEST(QtDialogs, FileDialogShowsTitleFiltersAndStartFolderAndCancelGivesEmptyText) {
    WorkingFolder folder;
    const CancelledFileDialog seen = cancelFileDialog(hapagRequest);
    EXPECT_EQ(seen.answer, "");
    EXPECT_EQ(seen.title, "Select HAPAG Excel Sheet");
    EXPECT_EQ(seen.filters,
              (QStringList{"excel files (*.xls)", "excel files (*.xlsx)", "all files (*.*)"}));
    // With nothing chosen by the request, its first filter is the one preselected.
    EXPECT_EQ(seen.selectedFilter, "excel files (*.xls)");
    // "/": on Windows the root of the working folder's drive.
    EXPECT_EQ(seen.directory, QFileInfo("/").absoluteFilePath());
    EXPECT_EQ(seen.mode, QFileDialog::ExistingFile);
}

TEST(QtDialogs, AStartFolderThatDoesNotExistFallsBackToTheHomeFolder) {
#ifdef _WIN32
    // GTEST_SKIP returns from the test at once, so what follows the #endif is compiled on Windows
    // but not run.
    GTEST_SKIP() << "C:/ is there on Windows; the dialog opens it as asked";
#endif
    WorkingFolder folder;
    // The rate feeding robot's "C:/", in a working folder without a "C:".
    const CancelledFileDialog seen = cancelFileDialog(sourceFileRequest(SourceDialog::RateFeeding));
    EXPECT_EQ(seen.answer, "");
    EXPECT_EQ(seen.directory, QDir::homePath());
}

// Four boxes are shown one after the other, two through the owner window and two through QtDialogs
// itself, and `seen` holds them in that order. No program window is open here, so the latter two
// have no parent.
TEST(QtDialogs, BoxesHaveTheirKindTitleTextAndOk) {
    WorkingFolder folder;
    QtDialogs dialogs;
    const std::unique_ptr<OwnerWindow> owner = dialogs.makeOwnerWindow(OwnerPlacement::Centred);
    // A copy of what the box showed, since the checks run after the show call has returned and the
    // box is closed.
    struct Seen {
        QMessageBox::Icon icon;
        QString title, text;
        bool ownedByOwnerWindow;
        QMessageBox::StandardButtons buttons;
        QString details;
    };
    std::vector<Seen> seen;
    ModalWatcher watcher([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr);
        seen.push_back({box->icon(), box->windowTitle(), box->text(),
                        box->parentWidget() != nullptr, box->standardButtons(),
                        box->detailedText()});
        // Closes the box and lets the blocked show call return; the next box comes only after
        // that.
        box->button(QMessageBox::Ok)->click();
    });
    owner->showBox(BoxKind::Information, "Process Status", "Process Completed");
    owner->showBox(BoxKind::Warning, "Warning", "3 POD mismatches and 2 POL mismatches found");
    dialogs.showBox(BoxKind::Error, "Error", "Invalid Excel File");
    // Same kind, title and text as the box before, so the details are the only difference: empty
    // there, this text here.
    dialogs.showDetailedBox(BoxKind::Error, "Error", "Invalid Excel File",
                            "sheet \"Rates\": cell H5: expected a port name");
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].icon, QMessageBox::Information);
    EXPECT_EQ(seen[0].title, "Process Status");
    EXPECT_EQ(seen[0].text, "Process Completed");
    EXPECT_TRUE(seen[0].ownedByOwnerWindow);
    EXPECT_EQ(seen[1].icon, QMessageBox::Warning);
    EXPECT_EQ(seen[1].text, "3 POD mismatches and 2 POL mismatches found");
    EXPECT_EQ(seen[2].icon, QMessageBox::Critical);
    EXPECT_EQ(seen[2].title, "Error");
    EXPECT_EQ(seen[2].text, "Invalid Excel File");
    EXPECT_FALSE(seen[2].ownedByOwnerWindow);
    EXPECT_EQ(seen[2].details, "");
    EXPECT_EQ(seen[3].icon, QMessageBox::Critical);
    EXPECT_EQ(seen[3].title, "Error");
    EXPECT_EQ(seen[3].text, "Invalid Excel File");
    EXPECT_EQ(seen[3].details, "sheet \"Rates\": cell H5: expected a port name");
    // Equality, not a flag test: Ok must be the only standard button.
    for (const Seen& box : seen) EXPECT_EQ(box.buttons, QMessageBox::Ok);
}

TEST(QtDialogs, ChoiceBoxOffersTheChoiceBesideClose) {
    WorkingFolder folder;
    QtDialogs dialogs;
    const std::unique_ptr<OwnerWindow> owner = dialogs.makeOwnerWindow(OwnerPlacement::Centred);
    // One round clicks the choice and expects true from offerChoice, the other clicks Close and
    // expects false. The captured values are declared inside the loop, so neither round can pass
    // on what the other saw.
    for (const bool take : {true, false}) {
        SCOPED_TRACE(take ? "taken" : "closed");
        QStringList buttons;
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        ModalWatcher watcher([&](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            ASSERT_NE(box, nullptr);
            icon = box->icon();
            title = box->windowTitle();
            text = box->text();
            // The choice is looked up by its text, while Close can be asked for as a standard
            // button.
            QAbstractButton* choice = nullptr;
            for (QAbstractButton* button : box->buttons()) {
                buttons << button->text();
                if (button->text() == "Show report") choice = button;
            }
            ASSERT_NE(choice, nullptr);
            (take ? choice : box->button(QMessageBox::Close))->click();
        });
        EXPECT_EQ(owner->offerChoice("Rate changes", "2 rates changed.", "Show report"), take);
        EXPECT_EQ(icon, QMessageBox::Question);
        EXPECT_EQ(title, "Rate changes");
        EXPECT_EQ(text, "2 rates changed.");
        // The order of the buttons is left open; only the set of labels is checked.
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{"Close", "Show report"}));
    }
}

TEST(QtDialogs, OpenInBrowserHandsTheDesktopTheFilesAddress) {
    WorkingFolder folder;
    UrlCatcher catcher;
    // The handler holds for the whole process, so it is taken off again right after the call,
    // before an ASSERT could leave the test early.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    QtDialogs dialogs;
    // A relative name with a space: it has to reach the desktop as an absolute file address in the
    // working folder.
    const bool opened = dialogs.openInBrowser("jan rates_rate_changes.html");
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_TRUE(opened);
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(QString::fromStdString(
                                   (folder.path() / "jan rates_rate_changes.html").string())));
}

// xdg-open stands for the desktop: what it answers decides whether a
// browser was started, so the tool can say where the page is instead.
TEST(QtDialogs, TheDesktopsLauncherTellsAnOpenerThatFoundNoBrowser) {
#ifdef _WIN32
    GTEST_SKIP()
        << "xdg-open is the Linux desktop's launcher; Windows opens pages through its shell";
#endif
    WorkingFolder folder;
    const fs::path bin = folder.path() / "bin";
    fs::create_directories(bin);
    const test::ScopedEnvironment path("PATH", bin.string());
    QtDialogs dialogs(nullptr, desktopBrowserLauncher());
    // Exit code and the answer openInBrowser must give: only 0 counts as opened.
    const std::pair<int, bool> cases[] = {{0, true}, {3, false}, {4, false}};
    for (const auto& [exitCode, opened] : cases) {
        SCOPED_TRACE(exitCode);
        // One file per exit code, so a round cannot read the address an earlier round left behind.
        const fs::path handed = folder.path() / ("handed-" + std::to_string(exitCode));
        {
            // The inner scope closes the script before it is run; the execute permission is set
            // afterwards, as a stream creates the file without it.
            std::ofstream script(bin / "xdg-open", std::ios::trunc);
            script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << handed.string() << "'\nexit "
                   << exitCode << "\n";
        }
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        EXPECT_EQ(dialogs.openInBrowser("jan rates_rate_changes.html"), opened);
        std::stringstream url;
        url << std::ifstream(handed).rdbuf();
        // Compared as QUrl, so a space and its %20 form count as the same address.
        EXPECT_EQ(QUrl(QString::fromStdString(url.str())),
                  QUrl::fromLocalFile(QString::fromStdString(
                      (folder.path() / "jan rates_rate_changes.html").string())));
    }
}

// An opener that keeps the browser in its foreground (xdg-open without a
// desktop) holds its answer back; the GUI thread goes on meanwhile. The
// stand-in waits on a pipe that a GUI-thread timer opens only once it has
// seen the stand-in running.
TEST(QtDialogs, TheGuiThreadRunsOnWhileTheOpenerKeepsTheBrowserInItsForeground) {
#ifdef _WIN32
    GTEST_SKIP()
        << "xdg-open is the Linux desktop's launcher; Windows opens pages through its shell";
#else
    WorkingFolder folder;
    const fs::path bin = folder.path() / "bin";
    fs::create_directories(bin);
    const fs::path running = folder.path() / "running";
    const fs::path latch = folder.path() / "latch";
    ASSERT_EQ(::mkfifo(latch.c_str(), 0600), 0);
    {
        std::ofstream script(bin / "xdg-open");
        // The script creates `running` before it waits at the pipe, so the timer can tell that it
        // has started.
        script << "#!/bin/sh\n: > '" << running.string() << "'\nread go < '" << latch.string()
               << "'\nexit 0\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const test::ScopedEnvironment path("PATH", bin.string());
    int ticksWhileRunning = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (ticksWhileRunning > 0 || !fs::exists(running)) return;
        ++ticksWhileRunning;
        std::ofstream(latch) << "go\n";  // opens once the stand-in reads
    });
    // Started before openInBrowser, which returns only when the opener has answered. The tick can
    // therefore fire only while that call lets events through; otherwise the latch would stay
    // shut.
    tick.start(10);
    QtDialogs dialogs(nullptr, desktopBrowserLauncher());
    EXPECT_TRUE(dialogs.openInBrowser("jan rates_rate_changes.html"));
    EXPECT_EQ(ticksWhileRunning, 1);
#endif
}

}  // namespace
}  // namespace ratedesk

#include "QtDialogsTest.moc"
