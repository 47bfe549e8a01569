#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace ratedesk::test {

// A case named after its fixture's file: "hapag/hapag_rates.xls" runs as
// hapag_rates_xls, so a case keeps its name from build to build.
inline std::string caseNameOf(std::string_view fixture) {
    const auto slash = fixture.find_last_of('/');
    if (slash != std::string_view::npos) fixture.remove_prefix(slash + 1);
    std::string name(fixture);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

inline std::string fixtureCaseName(const testing::TestParamInfo<const char*>& info) {
    return caseNameOf(info.param);
}

// For a table whose rows name their fixture in a member `fixture`.
inline constexpr auto namedByFixture = [](const auto& info) {
    return caseNameOf(info.param.fixture);
};

}  // namespace ratedesk::test
