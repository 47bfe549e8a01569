#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ratedesk::test {

// A case named after its fixture: "hapag_rates.xls" runs as hapag_rates_xls.
inline std::string fixtureCaseName(const testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

}  // namespace ratedesk::test
