#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ratedesk {

struct ScreenSize {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenSize&) const = default;
};

// A point on the screen in real numbers, as the robot computes it.
struct ScreenPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// Where the pointer is, in whole pixels.
struct PixelPosition {
    int x = 0;
    int y = 0;
    bool operator==(const PixelPosition&) const = default;
};

// The fraction is dropped, as the coordinate checker drops it, so the
// checker's window sits exactly where the robot clicks.
PixelPosition wholePixel(ScreenPoint point);

enum class NamedKey { Up, Down };
std::string_view keyName(NamedKey key);  // "up", "down"

// Synthetic input could not be made or was refused; what() says why.
class SyntheticInputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What the platform gives the robot. The pointer-click layer's pause setting
// is kept by RobotEnvironment; a backend only acts.
class SyntheticInput {
  public:
    virtual ~SyntheticInput() = default;

    virtual ScreenSize screenSize() = 0;
    virtual PixelPosition pointerPosition() = 0;

    // Throws SyntheticInputError, saying why and what to do, when the window
    // at point would silently drop this program's input (Windows: a window of
    // a process at a higher integrity level, such as one run as
    // administrator). Called before anything is typed.
    virtual void checkReachable(ScreenPoint /*point*/) {}

    // Pointer-click layer: move the pointer to the point and click there.
    virtual void clickAt(ScreenPoint point) = 0;
    // Only a recording backend cares when the pause setting changes.
    virtual void pauseSettingChanged(double /*seconds*/) {}

    // Key and typing layer.
    virtual void clickHere() = 0;
    virtual void press(NamedKey key) = 0;
    // Types UTF-8 text as key strokes; throws before typing anything when the
    // text holds a character no key can give.
    virtual void type(std::string_view text) = 0;
};

// How a text becomes key strokes: line breaks are the Return key ("\r\n"
// one press), tabs the Tab key, every other character itself.
enum class StrokeKey { Return, Tab };
using TextStroke = std::variant<char32_t, StrokeKey>;

// Throws SyntheticInputError for text that is not UTF-8 and for control
// characters, naming the character and where it is.
std::vector<TextStroke> textStrokes(std::string_view utf8);

}  // namespace ratedesk
