#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "robot/input/SyntheticInput.h"

namespace ratedesk {

// One action of a run, as the recording backend lists it.
namespace action {
struct Click {
    ScreenPoint point;
    bool operator==(const Click&) const = default;
};
struct ClickHere {
    bool operator==(const ClickHere&) const = default;
};
struct Press {
    NamedKey key;
    bool operator==(const Press&) const = default;
};
struct PauseSetting {
    double seconds;
    bool operator==(const PauseSetting&) const = default;
};
struct Type {
    std::string text;
    bool operator==(const Type&) const = default;
};
}  // namespace action

using RobotAction = std::variant<action::Click, action::ClickHere, action::Press,
                                 action::PauseSetting, action::Type>;

// {"action":"click","x":X,"y":Y}, {"action":"click_here"}, {"action":"press","key":"up"},
// {"action":"pause_setting","seconds":S}, {"action":"type","text":"..."}
nlohmann::json actionJson(const RobotAction& action);

// Acts on nothing: appends every action to a list the caller keeps, for the
// tests and the dry run. The pointer starts in the middle of the screen and
// goes where the clicks put it.
class RecordingInput : public SyntheticInput {
  public:
    RecordingInput(ScreenSize screen, std::vector<RobotAction>& actions);

    // As if a person moved the pointer once `afterActions` actions are listed.
    void movePointerAfter(std::size_t afterActions, PixelPosition to);

    ScreenSize screenSize() override { return screen_; }
    PixelPosition pointerPosition() override;
    void clickAt(ScreenPoint point) override;
    void pauseSettingChanged(double seconds) override;
    void clickHere() override;
    void press(NamedKey key) override;
    void type(std::string_view text) override;

  private:
    ScreenSize screen_;
    std::vector<RobotAction>& actions_;
    PixelPosition pointer_;
    std::optional<std::pair<std::size_t, PixelPosition>> personMoves_;
};

}  // namespace ratedesk
