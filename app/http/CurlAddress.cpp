#include "app/http/CurlAddress.h"

#include <memory>
#include <string>

namespace ratedesk {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string urlPart(CURLU* url, CURLUPart part) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, 0) != CURLUE_OK) return {};
    std::string text(value);
    curl_free(value);
    return text;
}

bool isLoopbackHost(std::string_view host) {
    return host == "127.0.0.1" || host == "[::1]" || host == "::1" || host == "localhost";
}

// libcurl calls this while a transfer runs; anything but 0 ends it.
int checkCancelled(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

}  // namespace

namespace {

// What an address cannot hold (libcurl lets some of it through), named
// where it is; empty when it holds none.
std::string badCharacter(std::string_view url) {
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        const std::string at = " at character " + std::to_string(i + 1);
        if (c == ' ') return "holds a space" + at;
        if (c < 0x20 || c == 0x7f) return "holds a control character" + at;
        if (std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos)
            return std::string("holds '") + static_cast<char>(c) + "'" + at;
    }
    return {};
}

}  // namespace

AddressRoute addressRoute(std::string_view url) {
    if (!badCharacter(url).empty()) return AddressRoute::Refused;
    const std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    const std::string text(url);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return AddressRoute::Refused;
    const std::string scheme = urlPart(parsed.get(), CURLUPART_SCHEME);
    if (scheme == "https") return AddressRoute::Https;
    return scheme == "http" && isLoopbackHost(urlPart(parsed.get(), CURLUPART_HOST))
               ? AddressRoute::LoopbackHttp
               : AddressRoute::Refused;
}

std::string addressProblem(std::string_view url) {
    if (addressRoute(url) != AddressRoute::Refused) return {};
    if (std::string bad = badCharacter(url); !bad.empty()) return bad;
    const std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    const std::string text(url);
    if (!parsed) return "cannot be read (out of memory)";
    // A scheme this libcurl was built without (ftp: in some builds) is no
    // address of ours either way; the cause is the same in every build.
    if (const CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0);
        rc != CURLUE_OK && rc != CURLUE_UNSUPPORTED_SCHEME)
        return std::string("is not an address (") + curl_url_strerror(rc) + ")";
    return "must start with https:// (plain http only to this computer)";
}

void endTransferWhenSet(CURL* curl, const std::atomic<bool>& cancelled) {
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkCancelled);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancelled);
}

void secureTransfer(CURL* curl, AddressRoute route) {
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, route == AddressRoute::Https ? "https" : "http");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // A plain request to this computer must not detour through a proxy.
    if (route == AddressRoute::LoopbackHttp) curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
}

}  // namespace ratedesk
