#pragma once

#include <span>
#include <string_view>

namespace ratedesk::cli {

// ratedesk log [--pending]: the latest job-log records, oldest first, one
// JSON object per line: {"id", "created", "path", "key", "state", "error",
// "record"}; state is "delivered", "pending" (queued for the database) or
// "local" (no database configured). Exit code 0, 1 when the journal cannot
// be read, 2 on a usage error.
int logCommand(std::span<const std::string_view> args);

}  // namespace ratedesk::cli
