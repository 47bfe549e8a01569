#include "app/login/LoginReply.h"

#include "workbook/TextCodes.h"

namespace ratedesk {

bool statusAccepts(const nlohmann::json& status) {
    switch (status.type()) {
        case nlohmann::json::value_t::boolean:
            return status.get<bool>();
        case nlohmann::json::value_t::number_integer:
            return status.get<long long>() != 0;
        case nlohmann::json::value_t::number_unsigned:
            return status.get<unsigned long long>() != 0;
        case nlohmann::json::value_t::number_float:
            return status.get<double>() != 0.0;
        case nlohmann::json::value_t::string: {
            // A reply that says "false" or "0" in words is a refusal, not a
            // non-empty text.
            const std::string text = workbook::asciiLower(status.get<std::string>());
            return !text.empty() && text != "false" && text != "0";
        }
        case nlohmann::json::value_t::array:
        case nlohmann::json::value_t::object:
            return !status.empty();
        default:
            return false;
    }
}

std::optional<bool> loginStatus(std::string_view body) {
    // With exceptions off, malformed text yields a discarded value, which is not an object and so
    // fails the next check.
    const nlohmann::json reply = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (!reply.is_object()) return std::nullopt;
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object()) return std::nullopt;
    const auto status = data->find("status");
    if (status == data->end()) return std::nullopt;
    return statusAccepts(*status);
}

}  // namespace ratedesk
