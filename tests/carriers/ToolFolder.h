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
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingDirectory.h"

namespace ratedesk::test {

inline const std::filesystem::path kCarrierFixtures(RATEDESK_FIXTURES_DIR);

// A run that must fail, its files below tests/fixtures.
struct FailingRun {
    const char* what;
    const char* fixture;    // the chosen sheet; "" cancels the dialog
    const char* portTable;  // "" none
    const char* cause;      // part of the failure's cause
    bool iconMissing = false;
};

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
    // The port table of run in the working folder, its sheet copied into
    // folder as name and answered, the icon missing if run says so.
    void prepare(const FailingRun& run, const std::filesystem::path& folder,
                 const std::string& name, ScriptedDialogs& dialogs) const {
        std::filesystem::remove(folder_.path() / kPortCodesFile);
        if (*run.portTable) portTable(kCarrierFixtures / run.portTable);
        if (*run.fixture) {
            std::filesystem::copy_file(kCarrierFixtures / run.fixture, folder / name);
            dialogs.answerFile((folder / name).string());
        } else {
            dialogs.answerFile("");
        }
        dialogs.iconMissing(run.iconMissing);
    }
    // The names in the rates folder, sorted.
    std::vector<std::string> rateFiles() const { return sortedFileNames(rates_); }

    std::filesystem::path fixtures_;
    TempFolder folder_;
    WorkingDirectory cwd_;
    std::filesystem::path rates_ = folder_.path() / "rates.2021";
};

}  // namespace ratedesk::test
