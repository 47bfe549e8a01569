#pragma once

#include <memory>
#include <string_view>

#include "template/Dialogs.h"

class QWidget;

namespace ratedesk {

// The icon every owner window carries, read from the working directory.
inline constexpr const char* ownerIconFile = "Ondrel.ico";

// Dialogs through Qt: a hidden owner window with the program's icon,
// QFileDialog and QMessageBox.
class QtDialogs : public Dialogs {
  public:
    // boxParent owns the job run's own boxes; none makes them top-level.
    explicit QtDialogs(QWidget* boxParent = nullptr) : boxParent_(boxParent) {}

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
    QWidget* boxParent_;
};

// A modal box with an OK button.
void showQtBox(QWidget* parent, BoxKind kind, std::string_view title, std::string_view text,
               std::string_view details = {});

}  // namespace ratedesk
