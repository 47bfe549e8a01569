// Start-up after the gate: the settings its Settings dialog saved hold for
// the main window's job log, against the database stand-in.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/gui/Startup.h"
#include "app/joblog/JobLog.h"
#include "app/jobs/JobRecords.h"
#include "app/login/SettingsDialog.h"
#include "app/system/Settings.h"
#include "tests/support/DatabaseStandIn.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/Processes.h"
#include "tests/support/TempFolder.h"

namespace ratedesk {
namespace {

// A first start: no database when the log opened, one saved at the gate.
// The login journaled meanwhile goes to it with the saved credential; the
// settings unchanged, the log stays the one it was.
TEST(Startup, TheDatabaseSavedAtTheGateTakesTheJournalOver) {
    test::WorkingFolder folder;
    const test::TempFolder config;
    const test::ScopedEnvironment setConfig(test::kConfigVariable, config.path().string());
    const test::ScopedEnvironment noAuth("RATEDESK_AUTH_URL", std::nullopt);
    const test::ScopedEnvironment noDatabase("RATEDESK_DATABASE_URL", std::nullopt);
    const test::ScopedEnvironment noCredential("RATEDESK_DATABASE_AUTH", std::nullopt);
    const test::ScopedEnvironment dataHere("RATEDESK_DATA_DIR", folder.path().string());
    test::LoopbackServer database("fake_rtdb.py");

    Settings settings = Settings::load();
    std::unique_ptr<JobLog> log = openJobLog(settings);
    const PushOutcome login = log->push(recordPath(loginPathPrefix, "0xabcd"),
                                        loginRecord("2021-03-04 09:15:02.000120", "ann"));
    EXPECT_EQ(login.state, DeliveryState::Local);

    const JobLog* before = log.get();
    takeSavedSettings(log, settings);
    EXPECT_EQ(log.get(), before);

    saveEntries(Settings::userFile(),
                {.authBaseUrl = "https://auth.example.com",
                 .databaseUrl = database.baseUrl() + "/",
                 .databaseAuth = "s3cret"},
                {});
    takeSavedSettings(log, settings);
    EXPECT_EQ(settings.databaseUrl, database.baseUrl() + "/");
    EXPECT_EQ(settings.authBaseUrl, "https://auth.example.com");
    const auto entry = log->waitForDelivery(login.id, std::chrono::seconds(60));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->state, DeliveryState::Delivered);
    const nlohmann::json puts = test::putRequests(database);
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0]["auth"], "s3cret");
    EXPECT_EQ(test::tree(database, "Login_Details/0xabcd")[login.key]["User"], "ann");
}

}  // namespace
}  // namespace ratedesk
