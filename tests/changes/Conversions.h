#pragma once

// Conversions of the changes fixtures by the carriers' own converters, saved
// under the converters' output names into a folder of the test's.

#include <filesystem>
#include <string>

#include "carriers/HapagConverter.h"
#include "carriers/HsudConverter.h"
#include "carriers/HyundaiConverter.h"
#include "carriers/MscConverter.h"
#include "carriers/OoclConverter.h"
#include "tests/carriers/CarrierFixtures.h"
#include "workbook/Workbook.h"

namespace ratedesk::test {

inline const std::filesystem::path kFixtures(RATEDESK_FIXTURES_DIR);

// Converts `source` (a workbook in `carrier`'s layout) with that carrier's
// converter and its fixture folder's port table, as tests/carriers reads
// it; saves the outputs as `<folder>/<name>_Filled.xls` and
// `_CubicValues.xls` (MSC: `_Filled.xlsx`, `_Cubicval.xlsx`). Returns the
// Filled workbook's path.
inline std::string saveConversion(const std::string& carrier, const std::filesystem::path& source,
                                  const std::filesystem::path& folder, const std::string& name) {
    const auto book = workbook::openWorkbook(source);
    const auto save = [&](const workbook::NewWorkbook& filled, const workbook::NewWorkbook& cubic,
                          bool msc) {
        const auto filledPath = folder / (name + (msc ? "_Filled.xlsx" : "_Filled.xls"));
        filled.save(filledPath);
        cubic.save(folder / (name + (msc ? "_Cubicval.xlsx" : "_CubicValues.xls")));
        return filledPath.string();
    };
    if (carrier == "hyundai") {
        const auto c = convertHyundai(book.sheet(0), book.dateSystem());
        return save(c.filled, c.cubicValues, false);
    }
    if (carrier == "oocl") {
        const auto c = convertOocl(book, kOoclFixtures.ports());
        return save(c.filled, c.cubicValues, false);
    }
    if (carrier == "hsud") {
        const auto c = convertHsud(book.sheet(0), kHsudFixtures.ports());
        return save(c.filled, c.cubicValues, false);
    }
    if (carrier == "hapag") {
        const auto c = convertHapag(book.sheet(0), kHapagFixtures.ports());
        return save(c.filled, c.cubicValues, false);
    }
    const auto c = convertMsc(book, kMscFixtures.ports());
    return save(c.filled, c.cubicValues, true);
}

// The planted pair of a carrier converted: "<carrier>_before" and "_after".
struct PlantedPair {
    std::string before;
    std::string after;
};

inline PlantedPair convertPlanted(const std::string& carrier, const std::filesystem::path& folder) {
    const auto fixture = [&](const char* when) {
        return kFixtures / "changes" / (carrier + "_" + when + ".xlsx");
    };
    return {saveConversion(carrier, fixture("before"), folder, carrier + "_before"),
            saveConversion(carrier, fixture("after"), folder, carrier + "_after")};
}

}  // namespace ratedesk::test
