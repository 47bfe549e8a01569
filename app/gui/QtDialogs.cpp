/*
 * Puts the Dialogs interface on screen with Qt. makeOwnerWindow gives a hidden window that parents
 * its own file dialogs and boxes, while the boxes of QtDialogs itself hang on boxParent_; both
 * send message boxes through showQtBox. Opening a page goes to the launcher given at construction,
 * or to QDesktopServices without one. desktopBrowserLauncher builds a launcher that, on Unix other
 * than macOS, runs xdg-open itself and judges by its exit code.
 */
#include "app/gui/QtDialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include "app/forms/ProgramIcon.h"

namespace ratedesk {

namespace {

// Takes the length from the view, which need not end in a null character; the bytes are read as
// UTF-8.
QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

class QtOwnerWindow : public OwnerWindow {
  public:
    QtOwnerWindow(const QIcon& icon, OwnerPlacement placement) {
        window_.setWindowIcon(icon);
        if (placement == OwnerPlacement::Centred) {
            if (const QScreen* screen = QGuiApplication::primaryScreen()) {
                // Puts middle on middle: an available area of 1920 x 1040 at the origin has its
                // centre at (959, 519), a 640 x 480 window its own at (319, 239), so the window
                // moves to (640, 280).
                window_.move(screen->availableGeometry().center() - window_.rect().center());
            }
        }
        window_.hide();
    }

    std::string askOpenFile(const FileRequest& request) override {
        QStringList filters;
        for (const FileFilter& filter : request.filters) {
            // The label Excel and the pattern *.xlsx become "Excel (*.xlsx)"; Qt reads the
            // patterns from the brackets.
            filters << qt(filter.label) + QStringLiteral(" (") + qt(filter.pattern) +
                           QStringLiteral(")");
        }
        QString selected = filters.isEmpty() ? QString() : filters.front();
        // "C:/" names no folder off Windows, nor on a machine without that drive.
        QString startFolder = qt(request.startFolder);
        if (!QDir(startFolder).exists()) startFolder = QDir::homePath();
        const QString path =
            QFileDialog::getOpenFileName(&window_, qt(request.title), startFolder,
                                         filters.join(QStringLiteral(";;")), &selected);
        // A cancelled dialog gives a null QString, so the caller gets an empty string.
        return path.toStdString();
    }

    void showBox(BoxKind kind, std::string_view title, std::string_view text) override {
        showQtBox(&window_, kind, title, text);
    }

    void showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                         std::string_view details) override {
        showQtBox(&window_, kind, title, text, details);
    }

    bool offerChoice(std::string_view title, std::string_view text,
                     std::string_view choice) override {
        QMessageBox box(QMessageBox::Question, qt(title), qt(text), QMessageBox::NoButton,
                        &window_);
        QPushButton* take = box.addButton(qt(choice), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Close);
        box.setDefaultButton(take);
        box.exec();
        // Closing the box any other way, Escape included, counts as a refusal.
        return box.clickedButton() == take;
    }

  private:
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

std::unique_ptr<OwnerWindow> QtDialogs::makeOwnerWindow(OwnerPlacement placement) {
    // The icon is loaded first, so if that throws, no owner window is made.
    return std::make_unique<QtOwnerWindow>(loadProgramIcon(), placement);
}

void QtDialogs::showBox(BoxKind kind, std::string_view title, std::string_view text) {
    showQtBox(boxParent_, kind, title, text);
}

void QtDialogs::showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                                std::string_view details) {
    showQtBox(boxParent_, kind, title, text, details);
}

bool QtDialogs::openInBrowser(std::string_view path) {
    // fromLocalFile makes a full file address only from an absolute path, so a relative one is
    // first resolved against the working directory.
    const QUrl page = QUrl::fromLocalFile(QFileInfo(qt(path)).absoluteFilePath());
    return launch_ ? launch_(page) : QDesktopServices::openUrl(page);
}

BrowserLauncher desktopBrowserLauncher() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return [](const QUrl& page) {
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty()) return QDesktopServices::openUrl(page);
        // Owned by the application: an opener that is still running (a
        // browser it runs in its foreground) is left to it.
        auto* process = new QProcess(QCoreApplication::instance());
        // deleteLater waits for the event loop, so process is still alive when its exit code is
        // read below.
        QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished),
                         process, &QObject::deleteLater);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(opener, {page.toString(QUrl::FullyEncoded)});
        if (!process->waitForStarted()) {
            // A process that never started emits no finished signal, so it is deleted here.
            process->deleteLater();
            return false;
        }
        // xdg-open answers at once where a desktop takes the page over; "no
        // method available" is exit code 3, a failed browser 4.
        if (!process->waitForFinished(5000)) return true;
        // Only a normal exit with code 0 counts as opened; exit codes 3 and 4 give false.
        return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    };
#else
    return [](const QUrl& page) { return QDesktopServices::openUrl(page); };
#endif
}

}  // namespace ratedesk
