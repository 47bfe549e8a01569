#pragma once

#include <memory>

#include "app/joblog/JobLog.h"
#include "app/system/Settings.h"

namespace ratedesk::cli {

// The job log of one command; what its journal has to say on opening (a
// problem, a notice) goes to stderr before the command's own output.
std::unique_ptr<JobLog> openCommandJobLog(const Settings& settings);

}  // namespace ratedesk::cli
