#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "app/joblog/DeliveryFaults.h"

namespace ratedesk {

// Sends one record to the database: PUT of body to url, with the credential
// (when not empty) as the "auth" query parameter, waiting at most timeout
// for the answer. Throws DeliveryFailed on a network failure or a reply that
// is not 2xx (RecordRefused for a 400); the message names url but never the
// credential.
class RecordTransport {
  public:
    virtual ~RecordTransport() = default;
    virtual void put(const std::string& url, std::string_view auth, const std::string& body,
                     std::chrono::milliseconds timeout) = 0;
    // Makes a put in flight, and every later one, give up soon; from any thread.
    virtual void cancel() {}
};

// The libcurl transport: HTTPS with the certificate verified, connect and
// total time-outs. Plain http only to this computer (127.0.0.1, ::1,
// localhost), past any proxy; any other address is refused unsent.
std::unique_ptr<RecordTransport> makeCurlTransport();

}  // namespace ratedesk
