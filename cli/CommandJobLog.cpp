/*
 * Opens the job log and passes on what its journal reports, on stderr so that stdout holds nothing
 * but the command's own output.
 */
#include "cli/CommandJobLog.h"

#include <iostream>

#include "cli/Output.h"

namespace ratedesk::cli {

std::unique_ptr<JobLog> openCommandJobLog(const Settings& settings) {
    std::unique_ptr<JobLog> log = openJobLog(settings);
    if (!log->journalProblem().empty())
        std::cerr << "ratedesk: " << oneLine(log->journalProblem()) << '\n';
    if (!log->journalNotice().empty())
        std::cerr << "ratedesk: " << oneLine(log->journalNotice()) << '\n';
    return log;
}

}  // namespace ratedesk::cli
