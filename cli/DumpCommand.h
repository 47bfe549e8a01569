#pragma once

#include <span>
#include <string_view>

namespace ratedesk::cli {

// ratedesk dump FILE [--sheet N | --sheet-name NAME] [--summary]
int dumpCommand(std::span<const std::string_view> args);

}  // namespace ratedesk::cli
