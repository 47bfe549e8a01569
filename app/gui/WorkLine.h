#pragma once

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "dialogs/Dialogs.h"

namespace ratedesk {

// The main window's line for work under way: it takes the subtitle's place
// in the header while a tool works ("Converting HSUD.xlsx…"), says how far
// the work is (with a bar where the total is known), offers Cancel where the
// work can be stopped, and puts the busy cursor up. The text wraps and the
// line grows downwards to hold it whole: what it says (the robot's stop
// instruction) is never cut off.
class WorkLine {
  public:
    static constexpr const char* objectNameText = "workLine";
    static constexpr const char* countNameText = "workCount";
    static constexpr const char* barNameText = "workBar";
    static constexpr const char* cancelNameText = "workCancel";

    // Lies over the form's "subtitle" label, or at the top of the form
    // without one.
    void attach(QWidget& form);

    void show(std::string_view text);
    // done of total units ("rows converted"); total 0: not known.
    void count(long long done, long long total, std::string_view unit);
    // Cancel beside the progress calls stop; none: no Cancel (the robot,
    // which is stopped in the screen's corner).
    void offerStop(std::function<void()> stop);
    // The stop has been asked for: the line says so until the work ends.
    void stopping();
    // Said beside the work, e.g. that a drop was not taken while busy.
    void note(std::string_view text);
    // A dialog or box is about to come up: the user acts now, nothing is
    // under way.
    void pause();
    // The work has ended.
    void end();

    const QLabel& label() const { return label_; }
    const QLabel& countLabel() const { return count_; }
    const QProgressBar& bar() const { return bar_; }
    const QPushButton& cancelButton() const { return cancel_; }
    const QWidget& area() const { return area_; }

  private:
    void fit();

    QWidget area_;
    QVBoxLayout column_;
    QHBoxLayout row_;
    QLabel label_;
    QLabel count_;
    QProgressBar bar_;
    QPushButton cancel_;
    QPointer<QWidget> subtitle_;
    std::function<void()> stop_;
    bool busyCursor_ = false;
    bool stopping_ = false;
};

// The dialogs a tool of the main window talks to: those of the program,
// with its progress on the window's work line. A chosen file (one dropped on
// the window) answers the first file dialog instead of the user. On the GUI
// thread only.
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
