#pragma once

// The fixtures of the carrier tests, in tests/fixtures: each carrier's
// folder, its sheets, and its port-code table read with the name form that
// carrier's tool reads it with.

#include <filesystem>
#include <string_view>

#include "template/PortCodes.h"
#include "workbook/Workbook.h"

namespace ratedesk::test {

inline const std::filesystem::path kCarrierFixtures(RATEDESK_FIXTURES_DIR);

struct CarrierFixtures {
    std::filesystem::path folder;
    PortNameForm portNames;

    std::filesystem::path file(std::string_view name) const { return folder / name; }
    workbook::Workbook open(std::string_view name) const {
        return workbook::openWorkbook(file(name));
    }
    PortCodeTable ports() const { return loadPortCodeTable(file(kPortCodesFile), portNames); }
};

inline const CarrierFixtures kHsudFixtures{kCarrierFixtures / "hsud", PortNameForm::FirstComma};
inline const CarrierFixtures kOoclFixtures{kCarrierFixtures / "oocl", PortNameForm::WholeText};
inline const CarrierFixtures kHapagFixtures{kCarrierFixtures / "hapag", PortNameForm::FirstComma};
inline const CarrierFixtures kMscFixtures{kCarrierFixtures / "msc", PortNameForm::FirstComma};

}  // namespace ratedesk::test
