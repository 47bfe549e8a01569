#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/http/CurlAddress.h"
#include "app/joblog/JobLog.h"
#include "app/system/SystemServices.h"

namespace ratedesk {

namespace {

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Reporting the full size tells libcurl the data was taken; a smaller number would abort the
// transfer. With no write function set, the reply would go to stdout.
size_t discardReply(char*, size_t size, size_t count, void*) { return size * count; }

// Tenths are cut off, not rounded: 5000 ms gives "5 s", 2500 ms "2.5 s" and 1290 ms "1.2 s".
std::string seconds(std::chrono::milliseconds span) {
    const auto ms = span.count();
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
    return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
}

// Winsock reports its own error numbers, which differ from the C library's errno values, so
// Windows needs the extra comparison.
bool isConnectionRefused(long osError) {
#ifdef _WIN32
    constexpr long refusedByWinsock = 10061;  // WSAECONNREFUSED
    if (osError == refusedByWinsock) return true;
#endif
    return osError == ECONNREFUSED;
}

// Whether libcurl's text quotes the credential or a part of the address
// that may hold one: its user part or its query.
bool quotesASecret(std::string_view text, std::string_view url, std::string_view auth) {
    const auto quotes = [&](std::string_view secret) {
        return !secret.empty() && text.find(secret) != std::string_view::npos;
    };
    if (quotes(auth)) return true;
    const std::size_t scheme = url.find("://");
    const std::size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::size_t query = url.find_first_of("?#", hostStart);
    if (query != std::string_view::npos && quotes(url.substr(query + 1))) return true;
    const std::string_view authority = url.substr(
        hostStart, std::min(url.find_first_of("/?#", hostStart), url.size()) - hostStart);
    const std::size_t at = authority.rfind('@');
    return at != std::string_view::npos && quotes(authority.substr(0, at));
}

// The cause in the user's words first; libcurl's own text after it.
DeliveryFailed transferFailure(CURL* curl, CURLcode rc, const std::string& url,
                               const std::string& detail, std::chrono::milliseconds timeout,
                               std::chrono::milliseconds connectTimeout) {
    long osError = 0;
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osError);
    const auto failure = [&](DeliveryFault fault, std::string cause) {
        return DeliveryFailed(fault, url, std::move(cause), detail);
    };
    switch (rc) {
        case CURLE_COULDNT_CONNECT:
            if (isConnectionRefused(osError))
                return failure(DeliveryFault::Unreachable, "connection refused");
            return failure(DeliveryFault::Unreachable,
                           osError != 0 ? "cannot connect: " + systemErrorText(osError)
                                        : std::string("cannot connect"));
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return failure(DeliveryFault::Unreachable, "host name not found");
        case CURLE_OPERATION_TIMEDOUT: {
            curl_off_t connectedAfter = 0;
            curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectedAfter);
            if (connectedAfter == 0)
                return failure(DeliveryFault::Unreachable,
                               "no connection within " + seconds(connectTimeout));
            return failure(DeliveryFault::TimedOut, "no answer within " + seconds(timeout));
        }
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
            return failure(DeliveryFault::AnswerLost, "answer lost: the connection closed");
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_USE_SSL_FAILED:
            return failure(DeliveryFault::Tls, "TLS failed");
        default:
            return DeliveryFailed(DeliveryFault::Other, url,
                                  detail.empty() ? curl_easy_strerror(rc) : detail);
    }
}

class CurlTransport final : public RecordTransport {
  public:
    // Atomic because put() may be running on another thread; the progress callback reads the flag
    // and ends that transfer. It is not reset, so later calls to put() throw at once.
    void cancel() override { cancelled_ = true; }

    void put(const std::string& url, std::string_view auth, const std::string& body,
             std::chrono::milliseconds timeout) override {
        if (cancelled_)
            throw DeliveryFailed(DeliveryFault::Other, url, "not sent, the program is ending");
        const std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
        if (!handle) throw DeliveryFailed(DeliveryFault::Other, url, "cannot start libcurl");
        const AddressRoute route = addressRoute(url);
        if (route == AddressRoute::Refused)
            throw DeliveryFailed(DeliveryFault::Other, url,
                                 "not sent, the database address " + addressProblem(url));
        const std::chrono::milliseconds connectTimeout =
            std::min(timeout, std::chrono::milliseconds(5000));
        CURL* curl = handle.get();
        const std::string fullUrl = withAuthParameter(url, auth);
        std::unique_ptr<curl_slist, HeaderListDeleter> headers(
            curl_slist_append(nullptr, "Content-Type: application/json"));
        char error[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl, CURLOPT_URL, fullUrl.c_str());
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
        secureTransfer(curl, route);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(connectTimeout.count()));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardReply);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
        endTransferWhenSet(curl, cancelled_);

        const CURLcode rc = curl_easy_perform(curl);
        if (rc != CURLE_OK) {
            // The credential must not reach an error text, wherever libcurl quotes it.
            std::string detail = error;
            if (quotesASecret(detail, url, auth)) detail.clear();
            if (cancelled_)
                throw DeliveryFailed(DeliveryFault::Other, url, "not sent, the program is ending");
            throw transferFailure(curl, rc, url, detail, timeout, connectTimeout);
        }
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status == 400)
            throw RecordRefused("PUT " + shownAddress(url) +
                                ": the database refused the record (HTTP 400)");
        if (status < 200 || status > 299)
            throw DeliveryFailed(DeliveryFault::HttpStatus, url, "HTTP " + std::to_string(status),
                                 "the database did not take the record");
    }

  private:
    std::atomic<bool> cancelled_ = false;
};

}  // namespace

std::unique_ptr<RecordTransport> makeCurlTransport() { return std::make_unique<CurlTransport>(); }

}  // namespace ratedesk
