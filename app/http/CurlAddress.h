#pragma once

#include <curl/curl.h>

#include <atomic>
#include <string>
#include <string_view>

namespace ratedesk {

// Records and the credential travel encrypted; plain http only to this
// computer (127.0.0.1, ::1, localhost), for a local service.
enum class AddressRoute { Https, LoopbackHttp, Refused };

AddressRoute addressRoute(std::string_view url);

// Why url is refused, to follow "the ... address ": "holds a space at
// character 12", "is not an address (...)", "must start with https://
// (plain http only to this computer)"; empty when it is not refused.
std::string addressProblem(std::string_view url);

// What every request of ours sets alike: only the protocol its route allows,
// the certificate and host checked, no redirect, no proxy for this computer,
// no signals (requests run on worker threads).
void secureTransfer(CURL* curl, AddressRoute route);

// Ends the transfer on curl soon after *cancelled is set, even while it waits
// for an answer.
void endTransferWhenSet(CURL* curl, const std::atomic<bool>& cancelled);

}  // namespace ratedesk
