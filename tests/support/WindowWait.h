// How long a widget test waits for the X server to show or activate a
// window. Qt's own default (5 s) is a timing: a loaded machine (a full
// parallel test run) can take longer, and the test then fails for nothing.
#pragma once

namespace ratedesk::test {

inline constexpr int windowWaitMs = 120'000;

}  // namespace ratedesk::test
