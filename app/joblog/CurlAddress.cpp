/*
 * Decides from libcurl's own parse of an address whether records may be sent there, and lets a
 * flag end a running transfer. An address that does not parse is refused.
 */
#include "app/joblog/CurlAddress.h"

#include <memory>
#include <string>

namespace ratedesk {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string urlPart(CURLU* url, CURLUPart part) {
    char* value = nullptr;
    // On success libcurl allocates the text, so it is copied and then released with curl_free. A
    // part that is absent comes back as an empty string.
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

AddressRoute addressRoute(std::string_view url) {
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

void endTransferWhenSet(CURL* curl, const std::atomic<bool>& cancelled) {
    // Without this libcurl leaves the progress callback uncalled. The flag is passed by address,
    // so it must outlive the transfer.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkCancelled);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancelled);
}

}  // namespace ratedesk
