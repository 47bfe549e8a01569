#include "app/login/AuthClient.h"

#include <curl/curl.h>

#include <array>
#include <memory>
#include <string>

#include "app/http/CurlAddress.h"
#include "app/login/LoginReply.h"

namespace ratedesk {

namespace {

constexpr std::string_view requestPath = "/api/v1/users/test";

// Overwrites bytes the optimiser would otherwise treat as dead.
void wipe(char* data, std::size_t size) {
    // Writes through a volatile pointer count as observable, so the compiler has to keep them.
    volatile char* p = data;
    for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

void wipe(std::string& text) {
    // The bytes must go first: clear only resets the length, and shrink_to_fit may give the buffer
    // back with its contents still in it.
    wipe(text.data(), text.size());
    text.clear();
    text.shrink_to_fit();
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// Escapes one form field; the escaped copy is wiped before curl frees it.
void appendEscaped(CURL* curl, std::string& body, std::string_view value) {
    // curl_easy_escape takes a length of 0 to mean "use strlen", which would read past an empty
    // view.
    if (value.empty()) return;
    // Escaping keeps a value inside its own field: "a&b" becomes "a%26b" and cannot start another
    // one.
    char* escaped = curl_easy_escape(curl, value.data(), static_cast<int>(value.size()));
    if (escaped == nullptr) throw std::bad_alloc();
    const std::string_view text(escaped);
    body.append(text);
    wipe(escaped, text.size());
    curl_free(escaped);
}

// A reply is a few bytes of JSON; a service that sends more is not one to
// read whole into memory.
constexpr std::size_t longestReply = 64 * 1024;

struct Reply {
    std::string text;
    bool tooLong = false;
};

std::size_t collectReply(char* data, std::size_t size, std::size_t count, void* target) {
    auto& reply = *static_cast<Reply*>(target);
    if (reply.text.size() + size * count > longestReply) {
        reply.tooLong = true;
        return 0;  // libcurl ends the transfer
    }
    reply.text.append(data, size * count);
    return size * count;
}

SignInResult problem(SignInState state, std::string text) { return {state, std::move(text)}; }

SignInResult transferProblem(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return problem(SignInState::TimedOut, "The sign-in service did not answer\nin time");
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CONNECT_ERROR:
            return problem(SignInState::Unreachable,
                           "Cannot reach the sign-in service:\nits certificate did not verify");
        default:
            return problem(SignInState::Unreachable, "Cannot reach the sign-in service");
    }
}

}  // namespace

// Asks the same addressRoute as signIn, so the two cannot disagree about an address.
bool isSafeSignInAddress(std::string_view baseUrl) {
    return addressRoute(baseUrl) != AddressRoute::Refused;
}

SignInResult signIn(std::string_view baseUrl, std::string_view email, std::string_view password,
                    const SignInOptions& options) {
    if (baseUrl.empty()) {
        return problem(SignInState::NotConfigured,
                       "No sign-in service is configured.\nEnter it under \"Settings\u2026\",\n"
                       "or set [auth] base_url in ratedesk.ini\nor RATEDESK_AUTH_URL.");
    }
    const AddressRoute route = addressRoute(baseUrl);
    if (route == AddressRoute::Refused) {
        const std::string why = addressProblem(baseUrl);
        if (why.starts_with("must start with"))
            return problem(SignInState::NotSecure,
                           "The sign-in address is not secure:\nit must start with https://");
        return problem(SignInState::NotSecure, "The sign-in address " + why);
    }
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return problem(SignInState::Unreachable, "Cannot reach the sign-in service");

    while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.remove_suffix(1);
    const std::string url = std::string(baseUrl) + std::string(requestPath);

    std::string body;
    body.reserve(16 + 3 * (email.size() + password.size()));  // no reallocation, no stray copies
    body += "email=";
    appendEscaped(curl.get(), body, email);
    body += "&password=";
    appendEscaped(curl.get(), body, password);

    Reply reply;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    secureTransfer(c, route);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, options.totalTimeoutSeconds);
    // POSTFIELDS, not COPYPOSTFIELDS: the only copy of the body stays ours to wipe.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collectReply);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply);
    if (options.abandoned != nullptr) endTransferWhenSet(c, *options.abandoned);

    const CURLcode code = curl_easy_perform(c);
    wipe(body);
    if (reply.tooLong)
        return problem(SignInState::UnreadableReply,
                       "The sign-in service gave an answer\nlarger than " +
                           std::to_string(longestReply / 1024) + " KiB");
    if (code != CURLE_OK) return transferProblem(code);

    long httpStatus = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &httpStatus);
    if (httpStatus < 200 || httpStatus > 299) {
        return problem(SignInState::ServiceError,
                       "The sign-in service failed\n(HTTP " + std::to_string(httpStatus) + ")");
    }
    const std::optional<bool> status = loginStatus(reply.text);
    if (!status) {
        return problem(SignInState::UnreadableReply,
                       "The sign-in service gave an answer\nthat cannot be read");
    }
    return {*status ? SignInState::Accepted : SignInState::Rejected, {}};
}

}  // namespace ratedesk
