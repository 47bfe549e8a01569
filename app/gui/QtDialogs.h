#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "dialogs/Dialogs.h"

class QUrl;
class QWidget;

namespace ratedesk {

// Opens a page's address in a browser; false when none could be started.
using BrowserLauncher = std::function<bool(const QUrl& page)>;

// The desktop's way (QDesktopServices). Where that is xdg-open, it is
// started detached and its answer awaited (a browser it keeps in its
// foreground counts as opened after a few seconds): QDesktopServices would
// report success even when it finds no browser at all. On the GUI thread
// the wait lets paints, timers and the window system's messages through
// and holds back user input.
BrowserLauncher desktopBrowserLauncher();

// Dialogs through Qt: a hidden owner window with the program's icon,
// QFileDialog and QMessageBox.
class QtDialogs : public Dialogs {
  public:
    // boxParent owns the job run's own boxes and the tools' dialogs and
    // boxes; without one, the program's shown main window does (a box with
    // no owner at all gets a taskbar button of its own and no place beside
    // the window), else the tool's hidden owner window or none.
    // Pages go to QDesktopServices unless another launcher is given.
    explicit QtDialogs(QWidget* boxParent = nullptr, BrowserLauncher launch = {})
        : boxParent_(boxParent), launch_(std::move(launch)) {}

    // Throws when Ondrel.ico is missing or cannot be read, before any dialog.
    std::unique_ptr<OwnerWindow> makeOwnerWindow(OwnerPlacement placement) override;
    void showBox(BoxKind kind, std::string_view title, std::string_view text) override;
    void showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                         std::string_view details) override;
    // Nowhere to show it: the window that runs a tool shows its progress.
    void showProgress(std::string_view) override {}
    // Through QDesktopServices: the program the desktop opens .html files with.
    bool openInBrowser(std::string_view path) override;

  private:
    QWidget* owner() const;

    QWidget* boxParent_;
    BrowserLauncher launch_;
};

// A modal box with an OK button.
void showQtBox(QWidget* parent, BoxKind kind, std::string_view title, std::string_view text,
               std::string_view details = {});

}  // namespace ratedesk
