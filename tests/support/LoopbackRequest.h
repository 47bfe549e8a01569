#pragma once

// One HTTP request from a test to a stand-in server on this computer, past
// any proxy the environment names.

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

namespace ratedesk::test {

// A curl write callback that appends to the std::string it is handed.
inline std::size_t appendReply(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

struct LoopbackReply {
    long status = 0;
    std::string body;
};

// The reply's status and body; throws when the server does not answer within timeout.
inline LoopbackReply loopbackExchange(const std::string& method, const std::string& url,
                                      const std::string& body = "",
                                      std::chrono::seconds timeout = std::chrono::seconds(10)) {
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   curl_easy_cleanup);
    LoopbackReply reply;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method != "GET") curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendReply);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(timeout.count()));
    if (curl_easy_perform(curl.get()) != CURLE_OK) throw std::runtime_error("no answer: " + url);
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &reply.status);
    return reply;
}

// The reply's body; throws when the server does not answer within timeout.
inline std::string loopbackRequest(const std::string& method, const std::string& url,
                                   const std::string& body = "",
                                   std::chrono::seconds timeout = std::chrono::seconds(10)) {
    return loopbackExchange(method, url, body, timeout).body;
}

}  // namespace ratedesk::test
