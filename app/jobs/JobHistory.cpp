/*
 * Makes the history details of a job and later reads them back as rows. While a tool runs, the
 * wrapped dialogs note each path the user chose; jobHistory then puts those paths, the derived
 * outputs and the job's outcome into one JSON object. From a journal entry, historyRow combines
 * that object with the job's record, falling back on the record alone where details are missing.
 * The last functions work on finished rows and paths, to find an earlier workbook and to name the
 * page of changes.
 */
#include "app/jobs/JobHistory.h"

#include "app/jobs/ToolTable.h"
#include "template/OutputNames.h"

namespace ratedesk {

namespace {

// The window a tool gets in place of the real one. It shares the list of paths with the
// RecordingDialogs that made it, so the choices of several windows land in one list, in the order
// made, and the list lives as long as either of them.
class RecordingOwner : public OwnerWindow {
  public:
    RecordingOwner(std::unique_ptr<OwnerWindow> inner,
                   std::shared_ptr<std::vector<std::string>> chosen)
        : inner_(std::move(inner)), chosen_(std::move(chosen)) {}
    std::string askOpenFile(const FileRequest& request) override {
        std::string path = inner_->askOpenFile(request);
        // An empty answer means no file was chosen; it is passed on but not recorded, so that the
        // first entry of the list is a real path.
        if (!path.empty()) chosen_->push_back(path);
        return path;
    }
    void showBox(BoxKind kind, std::string_view title, std::string_view text) override {
        inner_->showBox(kind, title, text);
    }
    void showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                         std::string_view details) override {
        inner_->showDetailedBox(kind, title, text, details);
    }
    bool offerChoice(std::string_view title, std::string_view text,
                     std::string_view choice) override {
        return inner_->offerChoice(title, text, choice);
    }

  private:
    std::unique_ptr<OwnerWindow> inner_;
    std::shared_ptr<std::vector<std::string>> chosen_;
};

// Lists the unresolved texts of a result as objects with text and count. It gives an empty array,
// not null, for a result type that has none.
nlohmann::json unresolvedOf(const ToolResult& result) {
    nlohmann::json list = nlohmann::json::array();
    const auto add = [&](const std::vector<UnresolvedText>& texts) {
        for (const UnresolvedText& t : texts)
            list.push_back({{"text", t.text}, {"count", t.count}});
    };
    std::visit(
        [&](const auto& r) {
            using R = std::decay_t<decltype(r)>;
            // The types are named because r.unresolved must compile for each type that reaches it.
            // A new result type with unresolved texts has to be added here, or its history shows
            // none.
            if constexpr (std::is_base_of_v<MismatchResult, R> || std::is_same_v<R, HapagResult> ||
                          std::is_same_v<R, UnrecordedConversion>)
                add(r.unresolved);
        },
        result);
    return list;
}

}  // namespace

std::unique_ptr<OwnerWindow> RecordingDialogs::makeOwnerWindow(OwnerPlacement placement) {
    return std::make_unique<RecordingOwner>(inner_.makeOwnerWindow(placement), chosen_);
}
void RecordingDialogs::showBox(BoxKind kind, std::string_view title, std::string_view text) {
    inner_.showBox(kind, title, text);
}
void RecordingDialogs::showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                                       std::string_view details) {
    inner_.showDetailedBox(kind, title, text, details);
}
void RecordingDialogs::showProgress(std::string_view text) { inner_.showProgress(text); }
bool RecordingDialogs::openInBrowser(std::string_view path) { return inner_.openInBrowser(path); }

// Works the names out again from the first chosen file, without looking at the disk or at the
// job's outcome; the caller must know that the job succeeded. Tools other than the carriers'
// converters and the rate comparison give an empty list.
std::vector<std::string> jobOutputs(const ToolEntry& entry,
                                    const std::vector<std::string>& chosen) {
    if (chosen.empty()) return {};
    try {
        if (const std::optional<Carrier> carrier = entry.id.carrier()) {
            const OutputNames names = carrierDeclaration(*carrier).outputs(chosen.front());
            return {names.filled, names.cubicValues};
        }
        if (entry.id == ToolId::RateDifference) {
            const OutputNames names = comparisonOutputNames(chosen.front());
            return {names.filled, names.cubicValues};
        }
    } catch (const std::exception&) {
        // A name the tool could not make outputs of: it wrote none.
    }
    return {};
}

nlohmann::json jobHistory(const ToolEntry& entry, const std::vector<std::string>& chosen,
                          const JobOutcome& outcome) {
    nlohmann::json history = {
        {"tool", std::string(entry.commandName.empty() ? entry.command : entry.commandName)},
        {"sources", chosen},
        {"outputs", outcome.succeeded ? jobOutputs(entry, chosen) : std::vector<std::string>{}},
        {"unresolved", outcome.result ? unresolvedOf(*outcome.result) : nlohmann::json::array()},
    };
    // The member exists only for failed jobs, so a reader has to allow for its absence.
    if (!outcome.succeeded) history["cause"] = outcome.cause;
    return history;
}

}  // namespace ratedesk

#include <filesystem>

#include "app/joblog/JobLog.h"
#include "workbook/Files.h"

namespace ratedesk {

namespace {

std::string fileName(const std::string& path) { return std::string(lastPathComponent(path)); }

// The line count a record of each kind holds.
std::optional<long long> linesOf(const nlohmann::json& record) {
    // The fields are tried in order and the first that holds an integer wins; one with another
    // type is passed over. A record such as {"a.xls": {"Number Of Lines": 12}} has none at the
    // top, so the search goes into its single member and gives 12.
    if (!record.is_object()) return std::nullopt;
    for (const char* field : {"Number Of Lines Processed", "Lines processed", "Number Of Lines"})
        if (const auto at = record.find(field); at != record.end() && at->is_number_integer())
            return at->get<long long>();
    // Hyundai's record is one member named for the file.
    if (record.size() == 1 && record.begin()->is_object()) return linesOf(*record.begin());
    return std::nullopt;
}

// Only a "Status" equal to "Fail" counts as a failure. A record without that member, or one that
// is no object, is taken as a success.
bool failed(const nlohmann::json& record) {
    if (!record.is_object()) return false;
    const auto status = record.find("Status");
    return status != record.end() && *status == "Fail";
}

std::string deliveryText(const JournalEntry& entry) {
    switch (entry.state) {
        case DeliveryState::Delivered:
            return "delivered";
        case DeliveryState::Local:
            return "kept here (no database address)";
        case DeliveryState::Refused:
            return "refused: " +
                   (entry.lastError.empty() ? std::string("by the database") : entry.lastError);
        case DeliveryState::Pending:
            break;
    }
    // Pending leaves the switch and ends here, with the last error as the reason for the wait once
    // there has been one.
    return "waiting: " + (entry.lastError.empty() ? std::string("not sent yet") : entry.lastError);
}

// Collects strings from a list, either its items or the named member of each item. Anything that
// is not a string is dropped and a value that is no array gives an empty list, so odd details
// leave gaps in a row instead of throwing.
std::vector<std::string> texts(const nlohmann::json& list, const char* member = nullptr) {
    std::vector<std::string> out;
    if (!list.is_array()) return out;
    for (const nlohmann::json& item : list) {
        const nlohmann::json& value =
            member && item.is_object() ? item.value(member, nlohmann::json()) : item;
        if (value.is_string()) out.push_back(value.get<std::string>());
    }
    return out;
}

}  // namespace

HistoryRow historyRow(const JournalEntry& entry) {
    HistoryRow row;
    row.id = entry.id;
    // The first 19 characters reach to the seconds in a form like 2000-01-31T12:30:45; a shorter
    // text is kept whole.
    row.when = entry.created.substr(0, 19);
    for (const ToolEntry& tool : toolTable()) {
        // The tool is known by where its record went. Tools without a job have no prefix to
        // compare, and a path that matches none shows as itself in the tool column, with toolKey
        // left empty.
        if (!tool.job || !entry.path.starts_with(tool.job->pathPrefix)) continue;
        row.tool = tool.title;
        row.toolKey = tool.commandName.empty() ? tool.command : tool.commandName;
        // A recorded carrier's converter (MSC keeps no record).
        row.converter = tool.id.carrier().has_value();
    }
    if (row.tool.empty()) row.tool = entry.path;
    const nlohmann::json& h = entry.history;
    const bool detailed = h.is_object();
    if (detailed) {
        row.sources = texts(h.value("sources", nlohmann::json()));
        row.outputs = texts(h.value("outputs", nlohmann::json()));
        row.unresolved = texts(h.value("unresolved", nlohmann::json()), "text");
    }
    // Joins the file names with an arrow, in the order chosen, so a comparison reads from its
    // first file to its second.
    for (const std::string& source : row.sources)
        row.sourceName += (row.sourceName.empty() ? "" : " \u2192 ") + fileName(source);
    if (row.sourceName.empty() && entry.record.is_object()) {
        // Older records name the file only as their record does.
        if (const auto name = entry.record.find("File Name ");
            name != entry.record.end() && name->is_string())
            row.sourceName = name->get<std::string>();
        else if (entry.record.size() == 1 && entry.record.begin()->is_object())
            row.sourceName = entry.record.begin().key();
    }
    row.succeeded = !failed(entry.record);
    row.outcome = row.succeeded ? "Success" : "Fail";
    if (!row.succeeded) {
        // The cause in the details comes first, then the record's "Error". Reading the record as
        // an object is sound here, since failed() is true only for objects.
        const std::string cause = detailed ? h.value("cause", std::string()) : std::string();
        row.outcome +=
            ": " +
            (cause.empty() ? entry.record.value("Error", std::string("no cause kept")) : cause);
    }
    row.lines = linesOf(entry.record);
    row.delivery = deliveryText(entry);
    row.refused = entry.state == DeliveryState::Refused;
    return row;
}

std::string filledOutput(const HistoryRow& row) {
    for (const std::string& output : row.outputs)
        if (lastPathComponent(output).find(kFilledPart) != std::string_view::npos) return output;
    return {};
}

// Rows must be newest first, as the search for an earlier job runs upwards from index + 1. The
// pointer returned points into rows and holds only while that vector is unchanged; an index out of
// range throws.
const HistoryRow* previousConversion(const std::vector<HistoryRow>& rows, std::size_t index) {
    const HistoryRow& now = rows.at(index);
    const std::string nowFilled = filledOutput(now);
    for (std::size_t i = index + 1; i < rows.size(); ++i) {
        const HistoryRow& earlier = rows[i];
        if (earlier.toolKey != now.toolKey || !earlier.succeeded) continue;
        const std::string filled = filledOutput(earlier);
        // A run that wrote to the same path is passed over: its workbook has been replaced by the
        // current one, and a comparison would set the file against itself.
        if (filled.empty() || filled == nowFilled) continue;
        std::error_code error;
        if (workbook::isRegularFile(workbook::fileSystemPath(filled), error)) return &earlier;
    }
    return nullptr;
}

std::string changesPagePath(const std::string& filledPath) {
    const std::string_view name = lastPathComponent(filledPath);
    // The last occurrence is taken, in case the source's own name contains the part as well.
    // Without the part the whole name stays, so "in/a.xls" gives "in/a.xls_changes.html".
    const std::size_t at = name.rfind(kFilledPart);
    const std::string folder = filledPath.substr(0, filledPath.size() - name.size());
    return folder + std::string(at == std::string_view::npos ? name : name.substr(0, at)) +
           "_changes.html";
}

}  // namespace ratedesk
