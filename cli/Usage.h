#pragma once

#include <string>

namespace ratedesk::cli {

// Prints the usage text after the message on stderr; returns exit code 2.
int usageError(const std::string& message);

}  // namespace ratedesk::cli
