#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/jobs/JobRun.h"
#include "template/Dialogs.h"

namespace ratedesk {

struct ToolEntry;

// Passes everything to the dialogs it wraps and keeps the paths the tool's
// file dialogs answered, in order.
class RecordingDialogs : public Dialogs {
  public:
    explicit RecordingDialogs(Dialogs& inner) : inner_(inner) {}
    std::unique_ptr<OwnerWindow> makeOwnerWindow(OwnerPlacement placement) override;
    void showBox(BoxKind kind, std::string_view title, std::string_view text) override;
    void showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                         std::string_view details) override;
    void showProgress(std::string_view text) override;
    bool openInBrowser(std::string_view path) override;
    const std::vector<std::string>& chosen() const { return *chosen_; }

  private:
    Dialogs& inner_;
    std::shared_ptr<std::vector<std::string>> chosen_ =
        std::make_shared<std::vector<std::string>>();
};

// What the history shows of a job beyond its record, kept in the local
// journal only: {"tool": "oocl", "sources": [the chosen files], "outputs":
// [the files written, on success], "unresolved": [{"text", "count"}],
// "cause": why it failed}. "tool" is the entry's command name ("oocl"), or
// its command ("compare", "feed").
nlohmann::json jobHistory(const ToolEntry& entry, const std::vector<std::string>& chosen,
                          const JobOutcome& outcome);

// The outputs a successful job of the entry wrote for the chosen files.
std::vector<std::string> jobOutputs(const ToolEntry& entry, const std::vector<std::string>& chosen);

}  // namespace ratedesk
