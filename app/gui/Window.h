#pragma once

#include <QMainWindow>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/gui/DeliveryLine.h"
#include "app/gui/RobotRunScope.h"
#include "app/gui/WorkLine.h"
#include "app/gui/WorkOffThread.h"
#include "app/jobs/JobRun.h"
#include "app/jobs/ToolTable.h"
#include "robot/feeding/RobotEnvironment.h"

class QAbstractButton;

namespace ratedesk {
class BatchResults;
}
class QFrame;

namespace ratedesk {

class Form;

// On the worker, at every step a tool's work tells (before a stop is looked
// at): where tests hold the work with a latch.
using WorkWatch = WorkerProgress::Watch;

class HistoryWindow;

// The main window: a frameless tool panel built from UserInterface.ui in the
// working directory. Its tool buttons run what the tool table says, each
// tool's work on a worker thread while the window goes on answering; its
// file dialogs and boxes come up on the GUI thread, in the tool's order.
class Window : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr const char* formFile = "UserInterface.ui";
    static constexpr const char* styleSheetText =
        "QToolTip{color: white; border: green solid 4px; font: 8pt}";

    // Throws FormError when the form is missing or lacks a widget other than
    // a tool's button; without a tool's button the window lacks that tool
    // and says so on stderr and in a warning box. The robot's
    // input is the platform's unless one is given.
    explicit Window(JobEnvironment& env, RobotEnvironment robot = RobotEnvironment(),
                    WorkWatch watch = {});
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Runs the window on the running application object (or on one made
    // from argc/argv) until it closes. A window that cannot be built is
    // reported on stderr and in a critical box.
    static void execute(JobEnvironment& env, int& argc, char** argv);

    bool homeToggle() const { return val; }
    const WorkLine& workLine() const { return workLine_; }
    // A tool or a batch is at work (or a drop is about to start one).
    bool busy() const { return work_ != nullptr || dropPending_; }
    // A batch of dropped sheets is converting.
    bool converting() const { return busy() && batch_; }
    // The last batch's results, while their window lives; null before.
    BatchResults* batchResults() const { return batchResults_.get(); }
    // Asks the work under way to stop, as Cancel and Esc do; false when
    // nothing is under way that a button of ours stops.
    bool stopWork();
    // The job history "Notifications" opened; null until it is.
    HistoryWindow* history() const { return history_.get(); }

  signals:
    // The work off the GUI thread has ended and the window is idle again.
    void workEnded();

  private slots:
    void Bshow();
    void Bhome_click();
    void Bclose_click();
    void Bmin_click();
    void Balarm_click();

  protected:
    // Files or folders dropped on the window are converted with the carrier
    // each sheet is recognised as; one file alone runs as from its
    // carrier's button with the file already chosen. The drop is answered
    // at once; the work starts after.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Esc stops the work under way.
    void keyPressEvent(QKeyEvent* event) override;
    // While work runs, asks whether to stop it; the window then closes
    // once the work has ended.
    void closeEvent(QCloseEvent* event) override;

  private:
    struct Work;
    using WorkBody = std::function<void(Work&)>;

    void initUI(const Form& loaded);
    void warnOfMissingTools(const Form& loaded, const std::vector<QAbstractButton*>& tools);
    void placeDeliveryLine(QWidget& form);
    // A chosen file answers the tool's first file dialog, opened by openChosen.
    void runEntry(const ToolEntry& entry);
    void startWork(std::string title, bool stoppable, std::string chosenFile, WorkBody body);
    void endWork();
    void setToolsBusy(const std::string& title, bool stoppable);
    void setToolsIdle();
    void startDropped(std::vector<std::string> paths);
    void convertDropped(Work& work, const std::vector<std::string>& paths);
    std::string busyText() const;

    JobEnvironment& env_;
    // The buttons run these entries: not resized once the window is built.
    const std::vector<ToolEntry> tools_;
    std::vector<QAbstractButton*> toolButtons_;  // in the order of tools_; null: none in the form
    // The robot's pause setting lasts as long as the window.
    RobotEnvironment robot_;
    WorkWatch watch_;
    QFrame* frame_2 = nullptr;
    QFrame* excelFrame = nullptr;
    bool val = true;  // home toggle: true while frame_2 is hidden
    WorkLine workLine_;
    // Out from under the robot's points while it runs.
    RobotRunScope robotRun_{*this, workLine_.label()};
    DeliveryLine deliveryLine_;
    std::string workTitle_;
    bool batch_ = false;
    bool dropPending_ = false;
    bool closeWhenDone_ = false;
    std::unique_ptr<BatchResults> batchResults_;
    std::unique_ptr<HistoryWindow> history_;
    // Last: its thread is joined before anything it reports to is gone.
    std::unique_ptr<Work> work_;
};

}  // namespace ratedesk
