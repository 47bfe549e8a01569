#include "app/jobs/JobHistory.h"

#include "app/jobs/ToolTable.h"
#include "template/OutputNames.h"

namespace ratedesk {

namespace {

class RecordingOwner : public OwnerWindow {
  public:
    RecordingOwner(std::unique_ptr<OwnerWindow> inner,
                   std::shared_ptr<std::vector<std::string>> chosen)
        : inner_(std::move(inner)), chosen_(std::move(chosen)) {}
    std::string askOpenFile(const FileRequest& request) override {
        std::string path = inner_->askOpenFile(request);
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

nlohmann::json unresolvedOf(const ToolResult& result) {
    nlohmann::json list = nlohmann::json::array();
    const auto add = [&](const std::vector<UnresolvedText>& texts) {
        for (const UnresolvedText& t : texts)
            list.push_back({{"text", t.text}, {"count", t.count}});
    };
    std::visit(
        [&](const auto& r) {
            using R = std::decay_t<decltype(r)>;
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

std::vector<std::string> jobOutputs(const ToolEntry& entry,
                                    const std::vector<std::string>& chosen) {
    if (chosen.empty()) return {};
    try {
        switch (entry.id) {
            case ToolId::Hyundai:
            case ToolId::OOCL:
            case ToolId::HSUD:
            case ToolId::HAPAG: {
                const OutputNames names = converterOutputNames(chosen.front());
                return {names.filled, names.cubicValues};
            }
            case ToolId::MSC: {
                const OutputNames names = mscOutputNames(chosen.front());
                return {names.filled, names.cubicValues};
            }
            case ToolId::RateDifference: {
                const OutputNames names = comparisonOutputNames(chosen.front());
                return {names.filled, names.cubicValues};
            }
            case ToolId::RateFeeding:
            case ToolId::CoordinateChecker:
                break;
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
    if (!outcome.succeeded) history["cause"] = outcome.cause;
    return history;
}

}  // namespace ratedesk
