#pragma once

#include <memory>

namespace ratedesk {

class JobLog;
struct Settings;

// After the gate: what its Settings dialog saved holds for the main window
// too. The settings are read again, and when they name another database (or
// credential) the job log is opened anew on them, taking the journal over:
// records journaled without a database, the login's among them, go out to
// it. A read that fails now keeps the settings and the log as they were.
void takeSavedSettings(std::unique_ptr<JobLog>& log, Settings& settings);

// Start-up: the login gate, then the main window when the login was
// accepted. Returns the process exit code, 0 on every path; without a
// display it says so and ends the process with exit code 1.
int auth(int& argc, char** argv);

}  // namespace ratedesk
