// Where a window goes on a screen that may be smaller, in logical pixels,
// than the place it was made for (a display scaled to 150 % or 200 %).

#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>

#include "app/forms/DisplayScaling.h"

namespace ratedesk {
namespace {

// available is the part of the screen a window may use, frame the place wanted, and expected the
// top-left corner only, as the window's size is not changed.
struct Placement {
    const char* what;
    QRect available;
    QRect frame;
    QPoint expected;
};

TEST(PlaceInside, AWindowStaysAtItsPlaceWhenItFitsAndIsMovedTheLeastInsideWhenNot) {
    // Its right and bottom edges lie at 1020 + 341 = 1361 and 100 + 501 = 601.
    const QRect desk(1020, 100, 341, 501);  // the windows' place
    // An area of 1361 by 601 just holds desk; one pixel less each way moves it to 1019, 99, which
    // would catch a slip over QRect::right() being x + width - 1. When the window is larger than
    // the area, the top-left corner wins: 300 - 341 would give -41, but 0 is expected.
    const Placement cases[] = {
        {"1920x1080 at 100 %: it fits", QRect(0, 0, 1920, 1080), desk, {1020, 100}},
        {"1366x768 at 100 %, 5 pixels to spare", QRect(0, 0, 1366, 768), desk, {1020, 100}},
        {"1920x1080 at 125 % (1536x864)", QRect(0, 0, 1536, 864), desk, {1020, 100}},
        {"1920x1080 at 150 % (1280x720): against the right edge",
         QRect(0, 0, 1280, 720),
         desk,
         {1280 - 341, 100}},
        {"1920x1080 at 200 % (960x540): against the right and the bottom edge",
         QRect(0, 0, 960, 540),
         desk,
         {960 - 341, 540 - 501}},
        {"a taskbar along the bottom: above it", QRect(0, 0, 1280, 560), desk, {939, 560 - 501}},
        {"a taskbar along the top: below it", QRect(0, 120, 1920, 960), desk, {1020, 120}},
        {"exactly the window's size", QRect(0, 0, 1361, 601), desk, {1020, 100}},
        {"one pixel short on each axis", QRect(0, 0, 1360, 600), desk, {1019, 99}},
        {"a second screen to the left of the first",
         QRect(-1280, 0, 1280, 720),
         QRect(-200, 100, 341, 501),
         {-341, 100}},
        {"left of the screen: moved right onto it",
         QRect(0, 0, 1280, 720),
         QRect(-50, -20, 341, 501),
         {0, 0}},
        {"larger than the screen: its top-left corner on it", QRect(0, 0, 300, 400), desk, {0, 0}},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(c.what);
        // Both arguments are QRects, so swapping them would still compile: the frame comes first,
        // unlike in the struct.
        EXPECT_EQ(placeInside(c.frame, c.available), c.expected);
    }
}

}  // namespace
}  // namespace ratedesk
