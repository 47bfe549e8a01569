#pragma once

#include <QLabel>
#include <QPointer>
#include <string>
#include <string_view>
#include <utility>

#include "template/Dialogs.h"

namespace ratedesk {

// The main window's line for work under way: it takes the subtitle's place
// in the header while a tool works ("Converting HSUD.xlsx…") and puts the
// busy cursor up. Tools run on the GUI thread, so each text is painted at
// once rather than when the event loop next runs.
class WorkLine {
  public:
    static constexpr const char* objectNameText = "workLine";

    // Lies over the form's "subtitle" label, or at the top of the form
    // without one.
    void attach(QWidget& form);

    void show(std::string_view text);
    // A dialog or box is about to come up: the user acts now, nothing is
    // under way.
    void pause();
    // The tool has returned.
    void end() { pause(); }

    const QLabel& label() const { return label_; }

  private:
    QLabel label_;
    QPointer<QWidget> subtitle_;
    bool busyCursor_ = false;
};

// The dialogs a tool of the main window talks to: those of the program,
// with its progress on the window's work line. A chosen file (one dropped on
// the window) answers the first file dialog instead of the user.
class WorkLineDialogs : public Dialogs {
  public:
    WorkLineDialogs(Dialogs& dialogs, WorkLine& line, std::string chosenFile = {})
        : dialogs_(dialogs), line_(line), chosenFile_(std::move(chosenFile)) {}

    std::unique_ptr<OwnerWindow> makeOwnerWindow(OwnerPlacement placement) override;
    void showBox(BoxKind kind, std::string_view title, std::string_view text) override;
    void showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                         std::string_view details) override;
    void showProgress(std::string_view text) override;
    bool openInBrowser(std::string_view path) override;

  private:
    class Owner;
    Dialogs& dialogs_;
    WorkLine& line_;
    std::string chosenFile_;  // empty once handed out
};

}  // namespace ratedesk
