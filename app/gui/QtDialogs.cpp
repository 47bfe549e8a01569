#include "app/gui/QtDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>

#include "app/forms/ProgramIcon.h"

namespace ratedesk {

namespace {

// The shown main window of the program (the gate or the tool panel).
QWidget* programWindow() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(top) != nullptr && top->isVisible()) return top;
    return nullptr;
}

// Takes the length from the view, which need not end in a null character; the bytes are read as
// UTF-8.
QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// The hidden owner of one tool run. Its dialogs and boxes belong to the
// program's window when one is shown, as the job run's own boxes do, and
// open over it: a parent that is never shown has no native window, so Qt
// gives Windows' file dialog whichever window has the focus as its owner,
// and none when another program has it (the user clicked elsewhere while
// the first sheet converted): the dialog opens at the screen's corner with
// a taskbar button of its own. On X such a dialog is transient for no window
// of ours and centred on the screen.
class QtOwnerWindow : public OwnerWindow {
  public:
    QtOwnerWindow(const QIcon& icon, OwnerPlacement placement, QWidget* programWindow)
        : programWindow_(programWindow) {
        window_.setWindowIcon(icon);
        if (placement == OwnerPlacement::Centred) {
            if (const QScreen* screen = QGuiApplication::primaryScreen()) {
                window_.move(screen->availableGeometry().center() - window_.rect().center());
            }
        }
        window_.hide();
        // Without the program's window the hidden one owns them, natively too.
        window_.winId();
    }

    std::string askOpenFile(const FileRequest& request) override {
        QStringList filters;
        for (const FileFilter& filter : request.filters) {
            filters << qt(filter.label) + QStringLiteral(" (") + qt(filter.pattern) +
                           QStringLiteral(")");
        }
        QString selected = filters.isEmpty() ? QString() : filters.front();
        // "C:/" names no folder off Windows, nor on a machine without that drive.
        QString startFolder = qt(request.startFolder);
        if (!QDir(startFolder).exists()) startFolder = QDir::homePath();
        const QString path =
            QFileDialog::getOpenFileName(parent(), qt(request.title), startFolder,
                                         filters.join(QStringLiteral(";;")), &selected);
        return path.toStdString();
    }

    void showBox(BoxKind kind, std::string_view title, std::string_view text) override {
        showQtBox(parent(), kind, title, text);
    }

    void showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                         std::string_view details) override {
        showQtBox(parent(), kind, title, text, details);
    }

    bool offerChoice(std::string_view title, std::string_view text,
                     std::string_view choice) override {
        QMessageBox box(QMessageBox::Question, qt(title), qt(text), QMessageBox::NoButton,
                        parent());
        QPushButton* take = box.addButton(qt(choice), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Close);
        box.setDefaultButton(take);
        box.exec();
        return box.clickedButton() == take;
    }

  private:
    QWidget* parent() {
        if (programWindow_ && programWindow_->isVisible()) return programWindow_;
        return &window_;
    }

    QPointer<QWidget> programWindow_;
    QWidget window_;
};

}  // namespace

void showQtBox(QWidget* parent, BoxKind kind, std::string_view title, std::string_view text,
               std::string_view details) {
    // The static QMessageBox functions below take no detailed text, so a box with details is built
    // by hand.
    if (!details.empty()) {
        const QMessageBox::Icon icon = kind == BoxKind::Information ? QMessageBox::Information
                                       : kind == BoxKind::Warning   ? QMessageBox::Warning
                                                                    : QMessageBox::Critical;
        QMessageBox box(icon, qt(title), qt(text), QMessageBox::Ok, parent);
        box.setDetailedText(qt(details));
        box.exec();
        return;
    }
    switch (kind) {
        case BoxKind::Information:
            QMessageBox::information(parent, qt(title), qt(text), QMessageBox::Ok);
            break;
        case BoxKind::Warning:
            QMessageBox::warning(parent, qt(title), qt(text), QMessageBox::Ok);
            break;
        case BoxKind::Error:
            QMessageBox::critical(parent, qt(title), qt(text), QMessageBox::Ok);
            break;
    }
}

QWidget* QtDialogs::owner() const { return boxParent_ != nullptr ? boxParent_ : programWindow(); }

std::unique_ptr<OwnerWindow> QtDialogs::makeOwnerWindow(OwnerPlacement placement) {
    return std::make_unique<QtOwnerWindow>(loadProgramIcon(), placement, owner());
}

void QtDialogs::showBox(BoxKind kind, std::string_view title, std::string_view text) {
    showQtBox(owner(), kind, title, text);
}

void QtDialogs::showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                                std::string_view details) {
    showQtBox(owner(), kind, title, text, details);
}

bool QtDialogs::openInBrowser(std::string_view path) {
    // fromLocalFile makes a full file address only from an absolute path, so a relative one is
    // first resolved against the working directory.
    const QUrl page = QUrl::fromLocalFile(QFileInfo(qt(path)).absoluteFilePath());
    return launch_ ? launch_(page) : QDesktopServices::openUrl(page);
}

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// One start of the opener, detached, so that a browser it keeps in its
// foreground outlives us. The shell around it leaves the opener's exit
// code in a folder of our own, which is watched, so nothing waits for it. xdg-open answers at once
// where a desktop takes the page over ("no method available" is exit code 3, a failed browser 4);
// one still running after a few seconds runs a browser.
class OpenerRun : public QObject {
  public:
    using Answer = std::function<void(bool opened)>;

    static constexpr int kForegroundMs = 5000;

    OpenerRun(const QString& opener, const QUrl& page, Answer answer)
        : QObject(QCoreApplication::instance()), answer_(std::move(answer)) {
        if (!folder_.isValid()) {
            finish(false);
            return;
        }
        watcher_.addPath(folder_.path());
        connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &OpenerRun::look);
        foreground_.setSingleShot(true);
        connect(&foreground_, &QTimer::timeout, this, [this] { finish(true); });
        // The exit code is in the name of a new file: it appears whole.
        const QString script = QStringLiteral("\"$0\" \"$1\"; { : > \"$2/exit-$?\"; } 2>/dev/null");
        if (!QProcess::startDetached(QStringLiteral("/bin/sh"),
                                     {QStringLiteral("-c"), script, opener,
                                      page.toString(QUrl::FullyEncoded), folder_.path()})) {
            finish(false);
            return;
        }
        foreground_.start(kForegroundMs);
        look();
    }
    // Gone before it answered (the application ends): no answer is left hanging.
    ~OpenerRun() override {
        if (answer_) answer_(false);
    }
    // Whoever waited has stopped waiting.
    void abandon() { answer_ = {}; }

  private:
    void look() {
        const QStringList answered = QDir(folder_.path()).entryList({QStringLiteral("exit-*")});
        if (!answered.isEmpty()) finish(answered.front() == QStringLiteral("exit-0"));
    }
    // Answers once; the run goes when the opener has answered or the page
    // is said to be open.
    void finish(bool opened) {
        if (answer_) std::exchange(answer_, Answer())(opened);
        deleteLater();
    }

    Answer answer_;
    QTemporaryDir folder_;
    QFileSystemWatcher watcher_;
    QTimer foreground_;
};

// The opener's answer, waited for without holding up the GUI thread: there
// events go on (paints, timers, the window system's messages) while user
// input waits, so no second tool starts meanwhile; another thread simply
// waits.
bool openerAnswer(const QString& opener, const QUrl& page) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) return false;
    if (QThread::currentThread() == application->thread()) {
        std::optional<bool> answer;
        QEventLoop loop;
        const QPointer<OpenerRun> run =
            new OpenerRun(opener, page, [&](bool opened) {  // owned by the application
                answer = opened;
                loop.quit();
            });
        if (!answer) loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (run) run->abandon();  // the loop ended with the application
        return answer.value_or(false);
    }
    auto promise = std::make_shared<std::promise<bool>>();
    std::future<bool> answer = promise->get_future();
    QMetaObject::invokeMethod(
        application,
        [opener, page, promise] {
            new OpenerRun(opener, page, [promise](bool opened) { promise->set_value(opened); });
        },
        Qt::QueuedConnection);
    try {
        return answer.get();
    } catch (const std::future_error&) {
        return false;  // the application ended first
    }
}
#endif

}  // namespace

BrowserLauncher desktopBrowserLauncher() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return [](const QUrl& page) {
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty()) return QDesktopServices::openUrl(page);
        return openerAnswer(opener, page);
    };
#else
    return [](const QUrl& page) { return QDesktopServices::openUrl(page); };
#endif
}

}  // namespace ratedesk
