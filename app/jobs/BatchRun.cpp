#include "app/jobs/BatchRun.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>

#include "app/joblog/JobLog.h"
#include "robot/feeding/RobotEnvironment.h"
#include "template/Boxes.h"
#include "template/ConversionError.h"
#include "template/OutputNames.h"
#include "workbook/Workbook.h"
#include "workbook/platform/NativeFiles.h"

namespace ratedesk {

namespace {

// One sheet's dialogs: the file dialog answers with the sheet, once; boxes
// are kept for the summary instead of shown.
class CollectingDialogs : public Dialogs {
  public:
    CollectingDialogs(std::string path, WorkProgress& progress)
        : path_(std::move(path)), progress_(progress) {}

    std::unique_ptr<OwnerWindow> makeOwnerWindow(OwnerPlacement) override {
        return std::make_unique<Owner>(*this);
    }
    void showBox(BoxKind kind, std::string_view title, std::string_view text) override {
        keep(kind, title, text, {});
    }
    void showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                         std::string_view details) override {
        keep(kind, title, text, details);
    }
    // The batch tells its own progress, sheets done of the total.
    void showProgress(std::string_view) override {}
    bool openInBrowser(std::string_view) override { return false; }
    WorkProgress& progress() override { return progress_; }

    const std::vector<std::string>& warnings() const { return warnings_; }

  private:
    class Owner : public OwnerWindow {
      public:
        explicit Owner(CollectingDialogs& dialogs) : dialogs_(dialogs) {}
        std::string askOpenFile(const FileRequest&) override {
            return std::exchange(dialogs_.path_, std::string());
        }
        void showBox(BoxKind kind, std::string_view title, std::string_view text) override {
            dialogs_.keep(kind, title, text, {});
        }
        void showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                             std::string_view details) override {
            dialogs_.keep(kind, title, text, details);
        }
        bool offerChoice(std::string_view, std::string_view, std::string_view) override {
            return false;
        }

      private:
        CollectingDialogs& dialogs_;
    };

    // The completion box says nothing the summary does not; the error box's
    // cause is the job's own.
    void keep(BoxKind kind, std::string_view title, std::string_view text,
              std::string_view details) {
        if (kind != BoxKind::Warning) return;
        std::string warning = std::string(title) + ": " + std::string(text);
        if (!details.empty()) warning += " (" + std::string(details) + ")";
        warnings_.push_back(std::move(warning));
    }

    std::string path_;
    WorkProgress& progress_;
    std::vector<std::string> warnings_;
};

long long unresolvedCount(const std::vector<UnresolvedText>& texts) {
    long long count = 0;
    for (const UnresolvedText& t : texts) count += t.count;
    return count;
}

void takeResult(const ToolResult& result, SheetOutcome& outcome) {
    std::visit(
        [&](const auto& r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, HyundaiResult>) {
                outcome.lines = r.lineCount;
            } else if constexpr (std::is_base_of_v<MismatchResult, R>) {
                outcome.lines = r.lineCount;
                outcome.unresolved = r.polMismatches + r.podMismatches;
            } else if constexpr (std::is_same_v<R, HapagResult>) {
                outcome.lines = r.lineCount;
                outcome.unresolved = r.polMismatches;
            } else if constexpr (std::is_same_v<R, UnrecordedConversion>) {
                outcome.lines = r.lineCount;
                outcome.unresolved = unresolvedCount(r.unresolved);
            }
        },
        result);
}

std::vector<std::string> outputsOf(Carrier carrier, const std::string& path) {
    const OutputNames names =
        carrier == Carrier::MSC ? mscOutputNames(path) : converterOutputNames(path);
    return {names.filled, names.cubicValues};
}

SheetOutcome runSheet(const std::string& path, JobEnvironment& env, std::optional<Carrier> carrier,
                      WorkProgress& progress) {
    SheetOutcome outcome;
    outcome.path = path;
    // Read once: the converter is handed the workbook recognition read.
    std::optional<workbook::Workbook> read;
    try {
        read = workbook::openWorkbook(workbook::fileSystemPath(path));
        const Recognition recognition = recognise(*read, lastPathComponent(path));
        if (recognition.ownOutput) {
            outcome.state = SheetState::Skipped;
            outcome.cause = recognition.explanation();
            return outcome;
        }
        if (!carrier) carrier = recognition.carrier();
        if (!carrier) {
            outcome.cause = recognition.explanation();
            return outcome;
        }
    } catch (...) {
        // A named carrier's job still runs, and fails with its record.
        if (!carrier) {
            outcome.cause = currentCause();
            return outcome;
        }
    }
    outcome.carrier = carrierTitle(*carrier);

    CollectingDialogs dialogs(path, progress);
    JobEnvironment sheetEnv{env.log, dialogs, env.machineId, env.now};
    RobotEnvironment robot = RobotEnvironment::withoutInput();
    ToolServices services{.dialogs = dialogs, .robot = robot, .options = {}};
    services.openChosen = handingOver(path, std::move(read));
    JobOutcome job = runTool(converterEntry(*carrier), sheetEnv, services);

    outcome.recordPath = std::move(job.path);
    outcome.record = std::move(job.record);
    outcome.journalId = job.journalId;
    outcome.warnings = dialogs.warnings();
    if (job.result) takeResult(*job.result, outcome);
    if (job.result && std::holds_alternative<HandledFailure>(*job.result))
        job.cause = std::get<HandledFailure>(*job.result).cause;
    else if (job.succeeded)
        outcome.state = SheetState::Converted;
    if (outcome.state == SheetState::Converted) {
        outcome.outputs = outputsOf(*carrier, path);
    } else {
        outcome.state = SheetState::Failed;
        outcome.cause = job.cause.empty() ? "the conversion failed" : job.cause;
    }
    return outcome;
}

bool skippedByName(const std::filesystem::path& file) {
    return hasOwnOutputName(workbook::pathText(file.filename()));
}

bool notASheet(const std::filesystem::path& file) {
    const std::string name = workbook::pathText(file.filename());
    return name.starts_with(".") || name.starts_with("~$");
}

}  // namespace

const ToolEntry& converterEntry(Carrier carrier) {
    return *commandEntry("convert", carrierCommand(carrier));
}

std::optional<Carrier> carrierOfCommand(std::string_view name) {
    for (const CarrierName& carrier : kCarrierNames)
        if (carrier.command == name) return carrier.carrier;
    return std::nullopt;
}

BatchSheets collectSheets(std::span<const std::string> paths, bool recursive) {
    BatchSheets found;
    const auto take = [&](const std::filesystem::path& file) {
        if (skippedByName(file))
            found.skipped.push_back(workbook::pathText(file));
        else
            found.sheets.push_back(workbook::pathText(file));
    };
    for (const std::string& given : paths) {
        const std::filesystem::path path = workbook::fileSystemPath(given);
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) {
            // Named one by one too: a shell pattern such as *.xls* names our outputs.
            if (skippedByName(path))
                found.skipped.push_back(given);
            else
                found.sheets.push_back(given);
            continue;
        }
        if (!std::filesystem::is_directory(path, error))
            throw std::runtime_error(given + ": no such file or folder");
        std::vector<std::filesystem::path> files;
        const auto collect = [&](auto iterator) {
            for (const auto& entry : iterator) {
                if (!entry.is_regular_file() || notASheet(entry.path())) continue;
                files.push_back(entry.path());
            }
        };
        if (recursive)
            collect(std::filesystem::recursive_directory_iterator(path));
        else
            collect(std::filesystem::directory_iterator(path));
        std::sort(files.begin(), files.end());
        for (const auto& file : files) take(file);
    }
    return found;
}

std::vector<SheetOutcome> runBatch(std::span<const std::string> sheets, JobEnvironment& env,
                                   const BatchOptions& options) {
    std::vector<SheetOutcome> outcomes(sheets.size());
    if (sheets.empty()) return outcomes;
    unsigned workers = options.workers ? options.workers : std::thread::hardware_concurrency();
    workers = std::clamp<unsigned>(workers, 1, static_cast<unsigned>(sheets.size()));

    // Largest first, so that a big sheet met last does not keep the other
    // cores waiting for it at the end.
    std::vector<std::size_t> order(sheets.size());
    std::vector<std::uintmax_t> sizes(sheets.size());
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        order[i] = i;
        std::error_code error;
        sizes[i] = std::filesystem::file_size(workbook::fileSystemPath(sheets[i]), error);
        if (error) sizes[i] = 0;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });

    std::atomic<std::size_t> next{0};
    std::mutex progressMutex;
    BatchProgress progress{.done = 0, .total = sheets.size(), .running = {}};
    const auto tell = [&] {
        if (options.progress) options.progress(progress);
    };
    const auto work = [&] {
        for (std::size_t n = next++; n < sheets.size(); n = next++) {
            const std::size_t i = order[n];
            {
                const std::lock_guard lock(progressMutex);
                progress.running.push_back(sheets[i]);
                tell();
            }
            try {
                WorkProgress& stops = options.stops ? *options.stops : WorkProgress::none();
                stops.checkStop();
                outcomes[i] = runSheet(sheets[i], env, options.carrier, stops);
            } catch (const WorkStopped& stopped) {
                // Not begun: no job, no record.
                outcomes[i].path = sheets[i];
                outcomes[i].state = SheetState::Failed;
                outcomes[i].cause = std::string(stopped.what()) + ": not converted";
            } catch (...) {
                // runTool lets nothing escape; anything else is this sheet's alone.
                outcomes[i].path = sheets[i];
                outcomes[i].state = SheetState::Failed;
                outcomes[i].cause = currentCause();
            }
            const std::lock_guard lock(progressMutex);
            std::erase(progress.running, sheets[i]);
            ++progress.done;
            tell();
        }
    };
    {
        std::vector<std::jthread> pool;
        for (unsigned w = 1; w < workers; ++w) pool.emplace_back(work);
        work();
    }
    return outcomes;
}

namespace {

// Why a queued record's own delivery has not been tried, or that it is on
// its way.
std::string untriedText(const DeliveryStatus& status, std::int64_t journalId) {
    if (status.sending == journalId) return "sent, no answer from the database yet";
    if (!status.sinceFailure) return "not tried yet, older records go first";
    const std::string ago = std::to_string(status.sinceFailure->count() / 1000) + " s ago";
    if (status.fault == DeliveryFault::HttpStatus)
        return "not tried: the database refused the last attempt " + ago + ", " + status.cause;
    return "not tried: the last attempt " + ago + " failed, " + status.cause;
}

}  // namespace

std::string deliveryText(JobLog& log, std::int64_t journalId, std::chrono::milliseconds timeout) {
    const auto entry = log.waitForDelivery(journalId, timeout);
    // A journal in memory keeps nothing past this program.
    const auto unkept = [&](const std::string& what) {
        return "not kept: " + what + "; " + log.journalProblem();
    };
    if (!entry)
        return log.keepsRecords() ? "queued: the record is not in the journal"
                                  : unkept("the record is not in the journal");
    switch (entry->state) {
        case DeliveryState::Delivered:
            return "delivered";
        case DeliveryState::Local:
            return log.keepsRecords() ? "local" : "not kept: " + log.journalProblem();
        case DeliveryState::Refused:
            return log.keepsRecords() ? "refused: " + entry->lastError
                                      : unkept("refused, " + entry->lastError);
        case DeliveryState::Pending:
            break;
    }
    // Its own attempt, else why there was none.
    const std::string what =
        entry->lastError.empty() ? untriedText(log.status(), journalId) : entry->lastError;
    return log.keepsRecords() ? "queued: " + what : unkept(what);
}

std::vector<std::string> waitForDeliveries(JobLog& log, std::span<const SheetOutcome> outcomes,
                                           std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<std::string> texts;
    for (const SheetOutcome& outcome : outcomes) {
        if (outcome.journalId == 0) {
            texts.emplace_back();
            continue;
        }
        const auto left = std::max(std::chrono::milliseconds(0),
                                   std::chrono::duration_cast<std::chrono::milliseconds>(
                                       deadline - std::chrono::steady_clock::now()));
        texts.push_back(deliveryText(log, outcome.journalId, left));
    }
    return texts;
}

BatchTotals batchTotals(std::span<const SheetOutcome> outcomes) {
    BatchTotals totals;
    for (const SheetOutcome& o : outcomes) {
        switch (o.state) {
            case SheetState::Converted:
                ++totals.converted;
                totals.lines += o.lines;
                totals.unresolved += o.unresolved;
                break;
            case SheetState::Failed:
                ++totals.failed;
                break;
            case SheetState::Skipped:
                ++totals.skipped;
                break;
        }
    }
    return totals;
}

namespace {

std::string counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

std::string batchSummaryText(const BatchTotals& totals) {
    std::string text = counted(totals.converted, "sheet", "sheets") + " converted, " +
                       std::to_string(totals.failed) + " failed";
    if (totals.skipped != 0) text += ", " + std::to_string(totals.skipped) + " skipped";
    return text;
}

std::string batchSummaryDetails(std::span<const SheetOutcome> outcomes) {
    std::string details;
    for (const SheetOutcome& o : outcomes) {
        std::string line(lastPathComponent(o.path));
        line += ": ";
        if (!o.carrier.empty()) line += o.carrier + ", ";
        switch (o.state) {
            case SheetState::Converted:
                line += std::to_string(o.lines) + (o.lines == 1 ? " line, " : " lines, ") +
                        std::to_string(o.unresolved) + " unresolved";
                for (const std::string& warning : o.warnings) line += "; " + warning;
                break;
            case SheetState::Failed:
                line += "failed: " + o.cause;
                break;
            case SheetState::Skipped:
                line += "skipped: " + o.cause;
                break;
        }
        details += line + "\n";
    }
    return details;
}

std::string batchProgressText(const BatchProgress& progress) {
    return "Converting " + counted(progress.total, "sheet", "sheets") + ": " +
           std::to_string(progress.done) + " done\u2026";
}

std::vector<SheetOutcome> runBatch(const BatchSheets& found, JobEnvironment& env,
                                   const BatchOptions& options) {
    std::vector<SheetOutcome> outcomes = runBatch(found.sheets, env, options);
    for (const std::string& skipped : found.skipped) {
        SheetOutcome outcome;
        outcome.path = skipped;
        outcome.state = SheetState::Skipped;
        outcome.cause = "named as one of our outputs";
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

}  // namespace ratedesk
