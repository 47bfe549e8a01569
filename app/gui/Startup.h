#pragma once

namespace ratedesk {

// Start-up: the login gate, then the main window when the login was
// accepted. Returns the process exit code, 0 on every path; without a
// display it says so and ends the process with exit code 1.
int auth(int& argc, char** argv);

}  // namespace ratedesk
