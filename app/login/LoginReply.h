#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace ratedesk {

// A reply status as a truth value: true, a non-zero number and a non-empty
// string, array or object accept; false, null, zero and empty ones reject.
bool statusAccepts(const nlohmann::json& status);

// data.status of the sign-in reply body taken as a truth value; nothing when
// the body is not a JSON object with an object "data" holding "status".
std::optional<bool> loginStatus(std::string_view body);

}  // namespace ratedesk
