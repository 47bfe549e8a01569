#pragma once

#include <QMainWindow>
#include <string>
#include <thread>
#include <vector>

#include "app/gui/DeliveryLine.h"
#include "app/gui/WorkLine.h"
#include "app/jobs/JobRun.h"
#include "app/jobs/ToolTable.h"
#include "robot/feeding/RobotEnvironment.h"

class QFrame;

namespace ratedesk {

// The main window: a frameless tool panel built from UserInterface.ui in the
// working directory. Its tool buttons run what the tool table says.
class Window : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr const char* formFile = "UserInterface.ui";
    static constexpr const char* styleSheetText =
        "QToolTip{color: white; border: green solid 4px; font: 8pt}";

    // Throws FormError when the form is missing or incomplete. The robot's
    // input is the platform's unless one is given.
    explicit Window(JobEnvironment& env, RobotEnvironment robot = RobotEnvironment());

    // Runs the window on the running application object (or on one made
    // from argc/argv) until it closes. A window that cannot be built is
    // reported on stderr and in a critical box.
    static void execute(JobEnvironment& env, int& argc, char** argv);

    bool homeToggle() const { return val; }
    const WorkLine& workLine() const { return workLine_; }
    // A batch of dropped sheets is converting.
    bool converting() const { return converting_; }

  private slots:
    void Bshow();
    void Bhome_click();
    void Bclose_click();
    void Bmin_click();

  protected:
    // Files or folders dropped on the window are converted with the carrier
    // each sheet is recognised as; one file alone runs as from its
    // carrier's button with the file already chosen.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void initUI(QWidget& form);
    void placeDeliveryLine(QWidget& form);
    // A chosen file answers the tool's first file dialog, opened by openChosen.
    void runEntry(const ToolEntry& entry, std::string chosenFile = {},
                  OpenChosen openChosen = openChosenWorkbook);
    void convertDropped(const std::vector<std::string>& paths);

    JobEnvironment& env_;
    // The buttons run these entries: not resized once the window is built.
    const std::vector<ToolEntry> tools_;
    // The robot's pause setting lasts as long as the window.
    RobotEnvironment robot_;
    QFrame* frame_2 = nullptr;
    QFrame* excelFrame = nullptr;
    bool val = true;  // home toggle: true while frame_2 is hidden
    WorkLine workLine_;
    DeliveryLine deliveryLine_;
    bool converting_ = false;
    // Last: joined before anything it reports to is gone.
    std::jthread batch_;
};

}  // namespace ratedesk
