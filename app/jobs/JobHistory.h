#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/jobs/JobRun.h"
#include "dialogs/Dialogs.h"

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
    WorkProgress& progress() override { return inner_.progress(); }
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

namespace ratedesk {

struct JournalEntry;

// One job as the history window lists it.
struct HistoryRow {
    std::int64_t id = 0;               // the journal entry
    std::string when;                  // when it was journaled, to the second
    std::string tool;                  // "OOCL converter"
    std::string toolKey;               // "oocl", as in the history's details; empty: unknown
    bool converter = false;            // a carrier's conversion, which `changes` compares
    std::vector<std::string> sources;  // full paths; none known for older records
    std::string sourceName;            // "OOCL.SB.xlsx" ("old.xls → new.xls" for two)
    bool succeeded = false;
    std::string outcome;  // "Success", or "Fail: <cause>"
    std::optional<long long> lines;
    std::vector<std::string> unresolved;
    std::vector<std::string> outputs;
    std::string delivery;  // "delivered", "waiting: …", "refused: …", "kept here"
    bool refused = false;
};

// The row of a journaled job record; records of earlier versions, without
// the history's details, say what their record holds.
HistoryRow historyRow(const JournalEntry& entry);

// The Filled workbook among a conversion's outputs; empty when none.
std::string filledOutput(const HistoryRow& row);

// The latest earlier row (rows newest first) of the same carrier that
// converted, whose Filled workbook is still there; null when none is.
const HistoryRow* previousConversion(const std::vector<HistoryRow>& rows, std::size_t index);

// Where the changes page of a conversion goes: beside its Filled workbook,
// "<base>_changes.html".
std::string changesPagePath(const std::string& filledPath);

}  // namespace ratedesk
