#include "app/joblog/DeliveryStatus.h"

namespace ratedesk {

std::string_view deliveryStateName(DeliveryState state) {
    switch (state) {
        case DeliveryState::Pending:
            return "pending";
        case DeliveryState::Delivered:
            return "delivered";
        case DeliveryState::Local:
            return "local";
        case DeliveryState::Refused:
            return "refused";
    }
    return "pending";
}

std::string deliveryStatusLine(const DeliveryStatus& status) {
    const auto records = [](std::size_t n) {
        return std::to_string(n) + (n == 1 ? " job record" : " job records");
    };
    std::string line;
    if (status.waiting > 0)
        line = records(status.waiting) + " waiting for the database: " +
               (status.cause.empty() ? std::string("no answer yet") : status.cause);
    if (status.refused > 0) {
        line += line.empty() ? records(status.refused) : "; " + std::to_string(status.refused);
        line += " refused: ratedesk log --retry";
    }
    return line;
}

}  // namespace ratedesk
