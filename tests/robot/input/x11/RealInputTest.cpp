// Real XTest input on an X server of our own, into a window of our own.

#include <gtest/gtest.h>

#include <filesystem>

#include "robot/feeding/RateFeedingRobot.h"
#include "robot/input/platform/X11Input.h"
#include "tests/app/jobs/FeedingJobRun.h"
#include "tests/robot/feeding/ReceivedInput.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/x11/XSupport.h"

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using Lines = test::InputLines;

const fs::path kFixtures = fs::path(RATEDESK_FIXTURES_DIR) / "robot";

// The robot's real input, without its pauses: nothing here waits for time.
RobotEnvironment realInput(const std::string& display) {
    // The display name is captured by value because the callable can be kept in the returned
    // environment, after the parameter's reference has ended.
    return RobotEnvironment([display] { return openX11Input(display); }, {});
}

TEST(RealInput, TheWindowReceivesTheClicksAtTheScaledPointsAndTheTextExactly) {
    struct Case {
        int width, height;
        std::string point3, point4;  // whole pixels, the fraction dropped
    };
    const Case cases[] = {
        {1366, 768, "click 60 287", "click 728 365"},
        {1920, 1080, "click 84 403", "click 1023 513"},
    };
    const std::string sheet = (kFixtures / "typed_text.xlsx").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        test::PrivateXServer server(c.width, c.height);
        test::XTestWindow window(server.display());
        RobotEnvironment robot = realInput(server.display());
        test::ScriptedDialogs dialogs({sheet});

        EXPECT_EQ(CargoWiseRPA(dialogs, robot).typedCount, 3);

        const Lines expected = test::feedingLines(c.point3, c.point4, test::kTypedTextValues);
        ASSERT_EQ(expected.size(), 18u + 3 * 6);
        // What the dry run plans on a screen of this size is what arrives.
        const test::DryRun planned = test::dryRun(sheet, {c.width, c.height});
        EXPECT_EQ(planned.result.typedCount, 3);
        EXPECT_EQ(test::planAsReceived(planned.plan), expected);
        EXPECT_EQ(window.received(), expected);
    }
}

// A person puts the pointer in the corner once A1 is typed: the job run
// ends there with its failure record and box, and nothing more arrives.
TEST(RealInput, ThePointerInTheCornerEndsTheRun) {
    test::PrivateXServer server(1366, 768);
    test::XTestWindow window(server.display());
    RobotEnvironment robot = realInput(server.display());
    robot.setProgress([&](long long typed, long long) {
        if (typed == 1) window.movePointer(1, 0);
    });
    test::FeedingJobRun job;

    const JobOutcome outcome = job.run(robot, (kFixtures / "ten_rows.xlsx").string());

    test::expectStoppedInTheCorner(outcome, job.dialogs);
    EXPECT_EQ(window.received(), test::feedingLines("click 60 287", "click 728 365", {"ORIGIN"}));
}

TEST(RealInput, NoDisplayIsAClearErrorNotSilence) {
    // EXPECT_THROW checks the type alone, so the inner catch checks the message and then rethrows
    // for the outer check. If nothing is thrown, the inner check is skipped and the outer one
    // fails.
    EXPECT_THROW(
        {
            try {
                openX11Input(":2147483");
            } catch (const SyntheticInputError& e) {
                EXPECT_NE(std::string(e.what()).find("cannot open the X display :2147483"),
                          std::string::npos)
                    << e.what();
                throw;
            }
        },
        SyntheticInputError);
}

}  // namespace
}  // namespace ratedesk
