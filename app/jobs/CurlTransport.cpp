/*
 * Sends a record to the database as an HTTP PUT through libcurl. Each call sets up its own handle,
 * so the cancel flag is the only state kept between calls; it is atomic because it may be set
 * while a transfer runs. A normal return means a 2xx answer, RecordRefused means status 400, and
 * other failures are a std::runtime_error.
 */
#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/jobs/CurlAddress.h"
#include "app/jobs/JobLog.h"

namespace ratedesk {

namespace {

// The two deleters let unique_ptr release libcurl's objects on every way out of put, the throwing
// ones included.
struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Reporting the full size tells libcurl the data was taken; a smaller number would abort the
// transfer. Without a callback libcurl would write the reply to standard output.
size_t discardReply(char*, size_t size, size_t count, void*) { return size * count; }

class CurlTransport final : public RecordTransport {
  public:
    void cancel() override { cancelled_ = true; }

    void put(const std::string& url, std::string_view auth, const std::string& body) override {
        if (cancelled_)
            throw std::runtime_error("PUT " + url + ": not sent, the program is ending");
        const std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
        if (!handle) throw std::runtime_error("PUT " + url + ": cannot start libcurl");
        const AddressRoute route = addressRoute(url);
        if (route == AddressRoute::Refused)
            throw std::runtime_error("PUT " + url +
                                     ": not sent, the database address must start with https://");
        CURL* curl = handle.get();
        const std::string fullUrl = withAuthParameter(url, auth);
        std::unique_ptr<curl_slist, HeaderListDeleter> headers(
            curl_slist_append(nullptr, "Content-Type: application/json"));
        char error[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl, CURLOPT_URL, fullUrl.c_str());
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
        // libcurl keeps this pointer without copying the text, so body must stay unchanged until
        // the transfer ends. The size is passed separately and no terminating zero is relied on.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR,
                         route == AddressRoute::Https ? "https" : "http");
        // "*" turns proxies off for every host, so a loopback address is reached directly even
        // when the environment names a proxy.
        if (route == AddressRoute::LoopbackHttp) curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 15000L);
        // Keeps libcurl from using signals for timeouts, which does not suit a program with
        // several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardReply);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
        endTransferWhenSet(curl, cancelled_);

        const CURLcode rc = curl_easy_perform(curl);
        if (rc != CURLE_OK) {
            // The credential must not reach an error text, wherever libcurl quotes it.
            std::string detail = error;
            if (detail.empty() || (!auth.empty() && detail.find(auth) != std::string::npos))
                detail = curl_easy_strerror(rc);
            throw std::runtime_error("PUT " + url + ": " + detail);
        }
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // A type of its own, because JobLog goes on to the next record after a refusal but stops
        // the round at other errors.
        if (status == 400)
            throw RecordRefused("PUT " + url + ": the database refused the record (HTTP 400)");
        if (status < 200 || status > 299)
            throw std::runtime_error("PUT " + url + ": the database refused the record (HTTP " +
                                     std::to_string(status) + ")");
    }

  private:
    std::atomic<bool> cancelled_ = false;
};

}  // namespace

std::unique_ptr<RecordTransport> makeCurlTransport() { return std::make_unique<CurlTransport>(); }

}  // namespace ratedesk
