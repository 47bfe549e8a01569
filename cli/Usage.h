#pragma once

#include <string>

namespace ratedesk::cli {

// The whole usage text; the tool lines come from the tool table.
std::string usageText();

// Prints the message and the usage text on stderr; returns exit code 2.
int usageError(const std::string& message);

}  // namespace ratedesk::cli
