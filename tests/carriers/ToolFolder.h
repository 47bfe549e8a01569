#pragma once

// A converter tool's test folders: the working folder, where the tool looks
// for port_codes.xlsx, and inside it "rates.2021" (a dot in a folder name, as
// users have them), where the chosen sheet and so the outputs go.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "template/PortCodes.h"
#include "tests/carriers/CarrierFixtures.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingDirectory.h"

namespace ratedesk::test {

class ToolFolder : public testing::Test {
  protected:
    // Fixtures named without a folder are taken from this one.
    explicit ToolFolder(std::filesystem::path fixtures)
        : fixtures_(std::move(fixtures)), cwd_(folder_.path()) {}

    void portTable(const std::filesystem::path& table) const {
        std::filesystem::copy_file(table, folder_.path() / kPortCodesFile,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::path source(const std::filesystem::path& fixture,
                                 const std::string& name) const {
        std::filesystem::create_directories(rates_);
        std::filesystem::copy_file(fixtures_ / fixture, rates_ / name);
        return rates_ / name;
    }
    // The names in the rates folder, sorted.
    std::vector<std::string> rateFiles() const { return sortedFileNames(rates_); }

    std::filesystem::path fixtures_;
    TempFolder folder_;
    WorkingDirectory cwd_;
    std::filesystem::path rates_ = folder_.path() / "rates.2021";
};

}  // namespace ratedesk::test
