// Under wine a test cannot start the Python stand-ins, nor read what they
// print: CTest fixtures start one of each on the Linux side and hand its
// address over in the environment. A LoopbackServer here takes that server
// over and puts it back into the state a fresh one with these options would
// be in; the tests that share it take turns (a CTest resource lock). A
// reserved port is a socket bound and never listened on, as on Linux.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/LoopbackRequest.h"
#include "tests/support/LoopbackServer.h"

namespace ratedesk::test {

namespace {

void send(const std::string& method, const std::string& url, const std::string& body) {
    long status = 0;
    try {
        status = loopbackExchange(method, url, body).status;
    } catch (const std::runtime_error&) {
    }
    if (status != 200)
        throw std::runtime_error("the stand-in at " + url + " did not take the reset");
}

// What a fresh fake_auth.py given these options would answer.
nlohmann::json authOptions(const std::vector<std::string>& args) {
    nlohmann::json options = {
        {"status", 200}, {"body", R"({"data": {"status": true}})"}, {"hang", false}};
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--hang") {
            options["hang"] = true;
        } else if ((args[i] == "--status" || args[i] == "--body") && i + 1 < args.size()) {
            if (args[i] == "--status")
                options["status"] = std::stoi(args[++i]);
            else
                options["body"] = args[++i];
        } else {
            throw std::invalid_argument("fake_auth.py option " + args[i] +
                                        " has no counterpart on the shared stand-in");
        }
    }
    return options;
}

}  // namespace

ReservedPort::ReservedPort() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
    const SOCKET handle = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (handle == INVALID_SOCKET) {
        WSACleanup();
        throw std::runtime_error("socket: error " + std::to_string(WSAGetLastError()));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int cause = WSAGetLastError();
        ::closesocket(handle);
        WSACleanup();
        throw std::runtime_error("cannot reserve a loopback port: error " + std::to_string(cause));
    }
    socket_ = static_cast<int>(handle);
    port_ = ntohs(address.sin_port);
}

ReservedPort::~ReservedPort() {
    ::closesocket(static_cast<SOCKET>(socket_));
    WSACleanup();
}

LoopbackServer::LoopbackServer(const std::string& script, std::vector<std::string> args) {
    const bool auth = script == "fake_auth.py";
    if (!auth && script != "fake_rtdb.py")
        throw std::invalid_argument("no CTest fixture runs " + script);
    const char* variable = auth ? "RATEDESK_TEST_AUTH_URL" : "RATEDESK_TEST_DATABASE_URL";
    const char* url = std::getenv(variable);
    if (url == nullptr || *url == '\0')
        throw std::runtime_error(std::string(variable) +
                                 " is not set: the CTest fixture that runs " + script +
                                 " hands its address over in it");
    const std::string address = url;
    port_ = std::stoi(address.substr(address.rfind(':') + 1));
    if (auth) {
        send("POST", baseUrl() + "/__reset", authOptions(args).dump());
    } else {
        if (!args.empty())
            throw std::invalid_argument(
                "fake_rtdb.py options have no counterpart on the shared stand-in");
        send("PUT", baseUrl() + "/.control.json", R"({"mode": "normal", "reset": true})");
    }
}

LoopbackServer::~LoopbackServer() = default;

void LoopbackServer::stop() {
    throw std::logic_error("the shared stand-in keeps running: a test under wine cannot stop it");
}

}  // namespace ratedesk::test
