#pragma once

// Looking at and steering fake_rtdb.py from a test: its data tree, the
// requests it saw, and its mode ("normal", "refuse", "drop-after-store",
// "hang").

#include <curl/curl.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "tests/support/LoopbackServer.h"

namespace ratedesk::test {

inline nlohmann::json standInRequest(const std::string& method, const std::string& url,
                                     const std::string& body = "") {
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   curl_easy_cleanup);
    std::string reply;
    const auto collect = +[](char* data, std::size_t size, std::size_t count, void* target) {
        static_cast<std::string*>(target)->append(data, size * count);
        return size * count;
    };
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, method.c_str());
    if (!body.empty()) curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 10L);
    if (curl_easy_perform(curl.get()) != CURLE_OK) throw std::runtime_error("request to " + url);
    return nlohmann::json::parse(reply);
}

inline void setMode(const LoopbackServer& server, const std::string& mode, int status = 500) {
    standInRequest("PUT", server.baseUrl() + "/.control.json",
                   nlohmann::json{{"mode", mode}, {"status", status}}.dump());
}

inline nlohmann::json tree(const LoopbackServer& server, const std::string& path = "") {
    return standInRequest("GET", server.baseUrl() + "/" + path + ".json");
}

inline nlohmann::json putRequests(const LoopbackServer& server) {
    nlohmann::json puts = nlohmann::json::array();
    for (const nlohmann::json& r : standInRequest("GET", server.baseUrl() + "/.requests.json"))
        if (r["method"] == "PUT") puts.push_back(r);
    return puts;
}

}  // namespace ratedesk::test
