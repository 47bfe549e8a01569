/*
 * Stands in for a real input by listing what a run would do. Each action goes to the caller's
 * list, which actionJson can turn into JSON one entry at a time. The list's length also serves as
 * the clock for a simulated pointer move.
 */
#include "robot/input/RecordingInput.h"

namespace ratedesk {

nlohmann::json actionJson(const RobotAction& a) {
    // One overload for each alternative of RobotAction; std::visit does not compile if a new
    // alternative has none.
    struct ToJson {
        nlohmann::json operator()(const action::Click& c) const {
            return {{"action", "click"}, {"x", c.point.x}, {"y", c.point.y}};
        }
        nlohmann::json operator()(const action::ClickHere&) const {
            return {{"action", "click_here"}};
        }
        nlohmann::json operator()(const action::Press& p) const {
            return {{"action", "press"}, {"key", keyName(p.key)}};
        }
        nlohmann::json operator()(const action::PauseSetting& p) const {
            return {{"action", "pause_setting"}, {"seconds", p.seconds}};
        }
        nlohmann::json operator()(const action::Type& t) const {
            return {{"action", "type"}, {"text", t.text}};
        }
    };
    return std::visit(ToJson{}, a);
}

// The list is held by reference and must outlive this object. On a 1366 x 768 screen the pointer
// starts at (683, 384), well away from the stop corner.
RecordingInput::RecordingInput(ScreenSize screen, std::vector<RobotAction>& actions)
    : screen_(screen), actions_(actions), pointer_{screen.width / 2, screen.height / 2} {}

void RecordingInput::movePointerAfter(std::size_t afterActions, PixelPosition to) {
    // Just one move can be pending; a second call replaces the first.
    personMoves_.emplace(afterActions, to);
}

PixelPosition RecordingInput::pointerPosition() {
    // The move takes effect when the pointer is next asked for, then is forgotten so that later
    // clicks can move the pointer again. With afterActions 5 and a target of (0, 0), the robot's
    // check before the sixth action sees the corner and stops the run.
    if (personMoves_ && actions_.size() >= personMoves_->first) {
        pointer_ = personMoves_->second;
        personMoves_.reset();
    }
    return pointer_;
}

void RecordingInput::clickAt(ScreenPoint point) {
    // The same refusal as a real backend's, so a plan fails where a run would.
    pointer_ = wholePixel(point);
    // Lists the unrounded point, while pointer_ holds the whole pixel.
    actions_.emplace_back(action::Click{point});
}

void RecordingInput::pauseSettingChanged(double seconds) {
    actions_.emplace_back(action::PauseSetting{seconds});
}

void RecordingInput::clickHere() { actions_.emplace_back(action::ClickHere{}); }

void RecordingInput::press(NamedKey key) { actions_.emplace_back(action::Press{key}); }

void RecordingInput::type(std::string_view text) {
    textStrokes(text);  // refuses what a real backend would refuse
    actions_.emplace_back(action::Type{std::string(text)});
}

}  // namespace ratedesk
