#include "app/joblog/RecordUrl.h"

#include <algorithm>

namespace ratedesk {

namespace {

// Where the address's query (or fragment) begins; its size when it has none.
std::size_t queryStart(std::string_view url) {
    const std::size_t scheme = url.find("://");
    const std::size_t from = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::size_t query = url.find_first_of("?#", from);
    return query == std::string_view::npos ? url.size() : query;
}

}  // namespace

std::string shownAddress(std::string_view url) {
    url = url.substr(0, queryStart(url));
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::string(url);
    const std::size_t hostStart = scheme + 3;
    const std::size_t authorityEnd = std::min(url.find('/', hostStart), url.size());
    const std::size_t at = url.substr(hostStart, authorityEnd - hostStart).rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    return std::string(url.substr(0, hostStart)) + std::string(url.substr(hostStart + at + 1));
}

std::string recordUrl(std::string_view databaseUrl, std::string_view path, std::string_view key) {
    const std::string_view tail = databaseUrl.substr(queryStart(databaseUrl));
    databaseUrl.remove_suffix(tail.size());
    // A fragment is never sent; a query is, after the path.
    const std::string_view query = tail.starts_with('?') ? tail.substr(0, tail.find('#')) : "";
    while (!databaseUrl.empty() && databaseUrl.back() == '/') databaseUrl.remove_suffix(1);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    std::string url(databaseUrl);
    url += '/';
    url += path;
    url += '/';
    url += key;
    url += ".json";
    url += query;
    return url;
}

std::string withAuthParameter(std::string_view url, std::string_view auth) {
    std::string result(url);
    if (auth.empty()) return result;
    result += url.find('?') == std::string_view::npos ? "?auth=" : "&auth=";
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char c : auth) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' ||
                                byte == '.' || byte == '~';
        if (unreserved) {
            result += c;
        } else {
            result += '%';
            result += hex[byte >> 4];
            result += hex[byte & 0xF];
        }
    }
    return result;
}

}  // namespace ratedesk
