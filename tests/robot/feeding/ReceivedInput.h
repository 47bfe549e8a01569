#pragma once

// What a window of a test receives from the rate feeding robot, as lines:
// "click X Y" (the screen position of a left-button press), "up", "down" and
// "type TEXT" for each run of typed characters. The input tests of X11 and
// of Windows hold what arrives to these; nothing here is a platform's own.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "robot/feeding/RateFeedingRobot.h"
#include "robot/feeding/RobotEnvironment.h"
#include "robot/input/RecordingInput.h"
#include "tests/support/ScriptedDialogs.h"

namespace ratedesk::test {

using InputLines = std::vector<std::string>;

// The dry run's plan as the window would list it: a click-here lands where
// the last click put the pointer; pause settings leave no trace.
inline InputLines planAsReceived(const std::vector<RobotAction>& plan) {
    InputLines events;
    std::string pointer;
    for (const RobotAction& step : plan) {
        if (const auto* click = std::get_if<action::Click>(&step)) {
            const PixelPosition at = wholePixel(click->point);
            pointer = "click " + std::to_string(at.x) + " " + std::to_string(at.y);
            events.push_back(pointer);
        } else if (std::holds_alternative<action::ClickHere>(step)) {
            events.push_back(pointer);
        } else if (const auto* press = std::get_if<action::Press>(&step)) {
            events.push_back(std::string(keyName(press->key)));
        } else if (const auto* typed = std::get_if<action::Type>(&step)) {
            events.push_back("type " + typed->text);
        }
    }
    return events;
}

// The dry run of a sheet on a screen of that size: its plan, and what the
// run says it typed.
struct DryRun {
    std::vector<RobotAction> plan;
    RateFeedingResult result;
};

inline DryRun dryRun(const std::string& sheet, ScreenSize screen) {
    DryRun run;
    RobotEnvironment robot([&] { return std::make_unique<RecordingInput>(screen, run.plan); }, {});
    ScriptedDialogs dialogs({sheet});
    run.result = CargoWiseRPA(dialogs, robot);
    return run;
}

// A run that types `values` from the top, with its two points' clicks as
// the window lists them: each value is clicked twice at each point,
// the first header after two up presses, the second after one, the third
// after none, and every column value after one down press.
inline InputLines feedingLines(const std::string& point3, const std::string& point4,
                               const std::vector<std::string>& values) {
    InputLines lines;
    for (std::size_t i = 0; i < values.size(); ++i) {
        lines.insert(lines.end(), {point3, point3});
        if (i == 0) lines.insert(lines.end(), {"up", "up"});
        if (i == 1) lines.push_back("up");
        if (i >= 3) lines.push_back("down");
        lines.insert(lines.end(), {point4, point4, "type " + values[i]});
    }
    return lines;
}

// The values of tests/fixtures/robot/typed_text.xlsx, in the order they are
// typed: its three headers, then its column's values.
inline const std::vector<std::string> kTypedTextValues = {"ORIGIN: Shanghai (CN)",
                                                          "Rate/20GP #1, 50% off!",
                                                          "São Paulo ~ Zürich",
                                                          "150.0",
                                                          "a_b-c+d=e[f]{g}|h;i'j\"k<l>m?n`o",
                                                          "€ 1.000,50"};

}  // namespace ratedesk::test
