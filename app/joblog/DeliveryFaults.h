#pragma once

#include <stdexcept>
#include <string>

#include "app/joblog/RecordUrl.h"

namespace ratedesk {

// The database refused this record itself (HTTP 400: a key or value it
// cannot store); records after it may still get through.
class RecordRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Why a record did not get through. A time-out or a lost answer is this one
// request's; the others say the database cannot be reached or takes nothing
// now.
enum class DeliveryFault { Refused, Unreachable, TimedOut, AnswerLost, Tls, HttpStatus, Other };

class DeliveryFailed : public std::runtime_error {
  public:
    // what: "PUT <url>: <cause> (<detail>)", url as shownAddress gives it;
    // cause alone is short, such as "connection refused" or "HTTP 503", for
    // a line in the window.
    DeliveryFailed(DeliveryFault fault, const std::string& url, std::string cause,
                   const std::string& detail = {})
        : std::runtime_error("PUT " + shownAddress(url) + ": " + cause +
                             (detail.empty() ? "" : " (" + detail + ")")),
          fault_(fault),
          cause_(std::move(cause)) {}
    DeliveryFault fault() const { return fault_; }
    const std::string& cause() const { return cause_; }
    // The next record may still get through in the same round.
    bool isThisRequestOnly() const {
        return fault_ == DeliveryFault::TimedOut || fault_ == DeliveryFault::AnswerLost;
    }

  private:
    DeliveryFault fault_;
    std::string cause_;
};

}  // namespace ratedesk
