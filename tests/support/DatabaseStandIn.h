#pragma once

// Looking at and steering fake_rtdb.py from a test: its data tree, the
// requests it saw, and its mode ("normal", "refuse", "drop-after-store",
// "hang", "slow").

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/LoopbackRequest.h"
#include "tests/support/LoopbackServer.h"

namespace ratedesk::test {

inline nlohmann::json standInRequest(const std::string& method, const std::string& url,
                                     const std::string& body = "",
                                     std::chrono::seconds timeout = std::chrono::seconds(10)) {
    return nlohmann::json::parse(loopbackRequest(method, url, body, timeout));
}

inline void setMode(const LoopbackServer& server, const std::string& mode, int status = 500) {
    standInRequest("PUT", server.baseUrl() + "/.control.json",
                   nlohmann::json{{"mode", mode}, {"status", status}}.dump());
}

// Each write waits this long, then is stored and answered.
inline void setSlow(const LoopbackServer& server, double seconds) {
    standInRequest("PUT", server.baseUrl() + "/.control.json",
                   nlohmann::json{{"mode", "slow"}, {"delay", seconds}}.dump());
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
