#pragma once

#include <string>
#include <string_view>

namespace ratedesk {

// url as it may be shown or stored: without a user part (user:password@)
// and without a query or fragment, which can carry credentials.
std::string shownAddress(std::string_view url);

// database address + path + key + ".json", with exactly one '/' between the
// address and the path; a query of the address stays at the end.
std::string recordUrl(std::string_view databaseUrl, std::string_view path, std::string_view key);
// url + "?auth=" (or "&auth=" after a query) + the percent-encoded
// credential; url alone when it is empty.
std::string withAuthParameter(std::string_view url, std::string_view auth);

}  // namespace ratedesk
