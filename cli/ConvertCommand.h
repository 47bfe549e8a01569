#pragma once

#include <span>
#include <string_view>

namespace ratedesk::cli {

// ratedesk convert CARRIER FILE: the job of the carrier's button with FILE in
// place of the dialog. Prints {"path": ..., "record": ...} on stdout and each
// box as "<Title>: <Text>" on stderr; after a failure also the cause. Exit
// code 0 on success, 1 on failure, 2 on a usage error.
int convertCommand(std::span<const std::string_view> args);

}  // namespace ratedesk::cli
