// Where the main window goes while the robot clicks at its two points.

#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>
#include <vector>

#include "app/gui/RobotRunScope.h"

namespace ratedesk {
namespace {

// One row of the table: the usable screen area, the window's present frame, the points to keep
// clear and the top-left corner the window should get. `what` names the row in a failure.
struct Placement {
    const char* what;
    QRect available;
    QRect frame;
    std::vector<QPoint> points;
    QPoint expected;
};

TEST(RobotRunScope, TheWindowGoesToTheNearestPlaceClearOfThePoints) {
    const QRect desk(1020, 100, 341, 501);  // the windows' place
    // Worked example, first row: the frame spans x 1020 to 1360, so the point at 1023 is under it;
    // 1023 + 8 + 1 = 1032 is the nearest clear left edge. In the row with two points, (651, 409)
    // lies about 119.5 from the start in a straight line, while going below both means 129.
    const Placement cases[] = {
        {"1920x1080: point 4 (1023, 513) lies in the window, which steps right past it",
         QRect(0, 0, 1920, 1080),
         desk,
         {{84, 403}, {1023, 513}},
         {1032, 100}},
        {"the reference screen: neither point lies in the window, which stays",
         QRect(0, 0, 1366, 768),
         desk,
         {{60, 287}, {728, 365}},
         {1020, 100}},
        {"a point within the margin counts as under the window: it steps right past it",
         QRect(0, 0, 1920, 1080),
         desk,
         {{1015, 300}},
         {1015 + 8 + 1, 100}},
        {"a point just beyond the margin does not",
         QRect(0, 0, 1920, 1080),
         desk,
         {{1011, 300}},
         {1020, 100}},
        {"the screen's right edge: the window goes left instead",
         QRect(0, 0, 1366, 768),
         QRect(1020, 100, 341, 501),
         {{1300, 300}},
         {1300 - 8 - 341, 100}},
        {"two points: left of the one and below the other, nearer than below both",
         QRect(0, 0, 1920, 1080),
         QRect(700, 300, 341, 501),
         {{720, 400}, {1000, 420}},
         {1000 - 8 - 341, 400 + 8 + 1}},
        {"a panel along the top: the window stays below it",
         QRect(0, 40, 1920, 1040),
         QRect(1020, 40, 341, 501),
         {{1100, 300}, {60, 300}},
         {1100 + 8 + 1, 40}},
        {"no whole place is clear: the header stays on screen, the rest hangs below",
         QRect(0, 0, 400, 600),
         QRect(0, 0, 341, 501),
         {{200, 300}},
         {0, 309}},
        {"not even the header can be clear: the window stays",
         QRect(0, 0, 341, 501),
         QRect(0, 0, 341, 501),
         {{170, 20}, {170, 250}, {170, 480}},
         {0, 0}},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint at = placeClearOf(c.available, c.frame, c.points, 70);
        EXPECT_EQ(at, c.expected) << at.x() << "," << at.y();
        // A window rightly left in place is not checked further, since in the last row the points
        // do lie under it. An unexpected stay still is.
        if (at == c.frame.topLeft() && c.expected == c.frame.topLeft()) continue;
        const QRect placed(at, c.frame.size());
        // The grown rectangle includes its edges, so a point exactly 8 away still counts as
        // covered; hence the extra 1 in the expected values.
        for (const QPoint& p : c.points)
            EXPECT_FALSE(placed.adjusted(-8, -8, 8, 8).contains(p)) << p.x() << "," << p.y();
        // Only the top 70 pixels must fit on the screen, at full width.
        EXPECT_TRUE(c.available.contains(QRect(at, QSize(c.frame.width(), 70))));
    }
}

}  // namespace
}  // namespace ratedesk
