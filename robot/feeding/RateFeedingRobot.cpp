#include "robot/feeding/RateFeedingRobot.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/Boxes.h"
#include "dialogs/SourceDialogs.h"
#include "template/OutputNames.h"
#include "workbook/NumberText.h"
#include "workbook/Workbook.h"

namespace ratedesk {

ScreenPoint scaledPoint(ScreenPoint reference, ScreenSize screen) {
    return {reference.x * screen.width / kReferenceScreen.width,
            reference.y * screen.height / kReferenceScreen.height};
}

RobotStopped::RobotStopped()
    : std::runtime_error("stopped: the pointer was moved into the top-left corner of the screen") {}

bool inStopCorner(PixelPosition pointer) {
    return std::abs(pointer.x) <= 2 && std::abs(pointer.y) <= 2;
}

namespace {

// The steps of one run. Each one first looks whether a person wants the run
// stopped.
class FeedingRun {
  public:
    FeedingRun(RobotEnvironment& robot, ScreenSize screen, WorkProgress& progress)
        : robot_(robot),
          progress_(progress),
          input_(robot.input()),
          point3_(scaledPoint(kPoint3, screen)),
          point4_(scaledPoint(kPoint4, screen)) {}

    // Before anything is typed: the window at the first point takes input.
    void checkReachable() { input_.checkReachable(point3_); }

    // Two steps: the click at point 3, then one where the pointer is.
    void clickTwiceAtPoint3() {
        step([&] { robot_.clickAt(point3_); });
        clickHere();
    }
    void press(NamedKey key) {
        step([&] { input_.press(key); });
    }
    void setPause(double seconds) {
        step([&] { robot_.setPauseSeconds(seconds); });
    }
    // The click at point 4, one where the pointer is, a half-second pause
    // and the value, read inside its own step, after that step's stop check.
    template <class ReadValue>
    void typeAtPoint4(ReadValue read) {
        step([&] { robot_.clickAt(point4_); });
        clickHere();
        setPause(0.5);
        step([&] { input_.type(workbook::valueText(read())); });
    }

  private:
    void clickHere() {
        step([&] { input_.clickHere(); });
    }
    template <class Action>
    void step(Action action) {
        if (inStopCorner(input_.pointerPosition())) throw RobotStopped();
        // The program going away stops it too.
        progress_.checkStop();
        action();
    }

    RobotEnvironment& robot_;
    WorkProgress& progress_;
    SyntheticInput& input_;
    ScreenPoint point3_;
    ScreenPoint point4_;
};

}  // namespace

std::string robotProgressText(long long typed, long long total) {
    return std::to_string(typed) + " of " + std::to_string(total) + " values typed. " +
           std::string(kStopReminder);
}

RateFeedingResult CargoWiseRPA(Dialogs& dialogs, RobotEnvironment& robot) {
    const auto owner = dialogs.makeOwnerWindow(OwnerPlacement::Centred);
    const std::string path = askSourcePath(*owner, SourceDialog::RateFeeding);
    const workbook::Workbook book = openChosenWorkbook(path);
    const workbook::Sheet& sheet = book.sheet(0);
    const auto columnA = [&sheet](std::size_t row) { return sheet.cell(row, 0); };

    const ScreenSize screen = robot.input().screenSize();
    FeedingRun run(robot, screen, dialogs.progress());
    const long long total = 3 + (sheet.rows() > 3 ? static_cast<long long>(sheet.rows()) - 3 : 0);
    long long count = 0;
    {
        // Until the last value is typed, however the run ends.
        const RobotEnvironment::Run typing =
            robot.beginRun(scaledPoint(kPoint3, screen), scaledPoint(kPoint4, screen));
        // Once our own window has stepped clear of the points.
        run.checkReachable();
        dialogs.showProgress("Typing the values of " + std::string(lastPathComponent(path)) + ". " +
                             std::string(kStopReminder));

        // A1 with two Up presses half a second apart, A2 with one, A3 with none.
        for (std::size_t row = 0; row < 3; ++row) {
            run.clickTwiceAtPoint3();
            const std::size_t upPresses = 2 - row;
            for (std::size_t press = 0; press < upPresses; ++press) {
                if (press > 0) run.setPause(0.5);
                run.press(NamedKey::Up);
            }
            run.setPause(1);
            run.typeAtPoint4([&] { return columnA(row); });
            robot.reportProgress(static_cast<long long>(row) + 1, total);
            run.setPause(0.5);
        }

        // The column values, read only now: one Down press each.
        std::vector<workbook::CellValue> values;
        for (std::size_t row = 3; row < sheet.rows(); ++row) values.push_back(columnA(row));
        for (const workbook::CellValue& value : values) {
            ++count;
            run.setPause(0.5);
            run.clickTwiceAtPoint3();
            run.setPause(0.5);
            run.press(NamedKey::Down);
            run.setPause(1);
            run.typeAtPoint4([&] { return value; });
            robot.reportProgress(3 + count, total);
            run.setPause(1);
        }
    }

    showCompletionBox(*owner);
    return RateFeedingResult{count};
}

}  // namespace ratedesk
