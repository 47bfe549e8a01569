#include "app/jobs/BatchRun.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>

#include "app/joblog/JobLog.h"
#include "dialogs/Boxes.h"
#include "robot/feeding/RobotEnvironment.h"
#include "template/ConversionError.h"
#include "template/OutputNames.h"
#include "workbook/Files.h"
#include "workbook/Workbook.h"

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

OutputFamily familyOf(Carrier carrier) {
    return carrier == Carrier::MSC ? OutputFamily::Msc : OutputFamily::Converter;
}

SheetOutcome runSheet(const std::string& path, JobEnvironment& env, std::optional<Carrier> carrier,
                      WorkProgress& progress, const SheetNames& names) {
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
    const bool msc = familyOf(*carrier) == OutputFamily::Msc;
    const std::string& apartFrom = msc ? names.apartFromMsc : names.apartFromConverter;
    const std::optional<OutputNames>& batchNames = msc ? names.msc : names.converter;
    if (!apartFrom.empty()) services.outputs = batchNames;
    const ToolEntry& converter = converterEntry(*carrier);
    JobOutcome job = runTool(converter, sheetEnv, services);

    outcome.recordPath = std::move(job.path);
    outcome.record = std::move(job.record);
    outcome.journalId = job.journalId;
    outcome.warnings = dialogs.warnings();
    if (job.result && converter.counts != nullptr) {
        const BatchCounts counts = converter.counts(*job.result);
        outcome.lines = counts.lines;
        outcome.unresolved = counts.unresolved;
    }
    if (job.result && std::holds_alternative<HandledFailure>(*job.result))
        job.cause = std::get<HandledFailure>(*job.result).cause;
    else if (job.succeeded)
        outcome.state = SheetState::Converted;
    if (outcome.state == SheetState::Converted) {
        const OutputNames saved = outputNamesOf(services.outputs, familyOf(*carrier), path);
        outcome.outputs = {saved.filled, saved.cubicValues};
        if (services.outputs) outcome.namedApartFrom = apartFrom;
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

namespace {

// What an entry that is no file to read and no folder to walk is.
std::string notAFileCause(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error) {
        std::error_code linkError;
        if (fs::is_symlink(fs::symlink_status(path, linkError)) &&
            error == std::errc::no_such_file_or_directory)
            return "a link to nothing";
        if (error == std::errc::no_such_file_or_directory) return "no such file or folder";
        return error.message();
    }
    switch (status.type()) {
        case fs::file_type::fifo:
            return "a FIFO (named pipe), not a file";
        case fs::file_type::socket:
            return "a socket, not a file";
        case fs::file_type::character:
        case fs::file_type::block:
            return "a device, not a file";
        case fs::file_type::not_found:
            return "no such file or folder";
        default:
            return "neither a file nor a folder";
    }
}

struct FoundEntry {
    std::filesystem::path path;
    std::string cause;  // empty: a file to convert
};

// One folder's entries, and its subfolders' with recursive; a folder that
// cannot be listed (or not to its end) is an entry with the cause.
void walkFolder(const std::filesystem::path& folder, bool recursive,
                std::vector<FoundEntry>& found) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> subfolders;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const fs::path& path = it->path();
        std::error_code ignored;
        // Folders are walked where they are, not through links: a link can loop.
        if (fs::is_directory(it->symlink_status(ignored))) {
            if (recursive) subfolders.push_back(path);
            continue;
        }
        if (notASheet(path)) continue;
        std::error_code statusError;
        const fs::file_status status = it->status(statusError);
        if (!statusError && fs::is_regular_file(status)) {
            found.push_back({path, {}});
        } else if (!statusError && fs::is_directory(status)) {
            continue;  // a link to a folder
        } else {
            found.push_back({path, notAFileCause(path)});
        }
    }
    if (error) found.push_back({folder, "cannot read the folder: " + error.message()});
    for (const fs::path& subfolder : subfolders) walkFolder(subfolder, recursive, found);
}

// Each file once: by its path with links resolved, then, among files of one
// size, by identity (hard links, and the case of letters on Windows).
class SeenFiles {
  public:
    bool firstTime(const std::filesystem::path& file) {
        if (!paths_.insert(workbook::pathText(workbook::resolvedPath(file))).second) return false;
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        if (error) return true;
        std::vector<std::filesystem::path>& sameSize = bySize_[size];
        for (const auto& other : sameSize)
            if (std::filesystem::equivalent(file, other, error)) return false;
        sameSize.push_back(file);
        return true;
    }

  private:
    std::set<std::string> paths_;
    std::map<std::uintmax_t, std::vector<std::filesystem::path>> bySize_;
};

// A text to group paths by that may coincide on some system: letters in
// one case. Paths of one group are compared with sameFile.
std::string roughKey(const std::string& path) {
    std::string key = workbook::pathText(workbook::resolvedPath(workbook::fileSystemPath(path)));
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

// The output names taken so far in a batch, and by which sheet.
class TakenNames {
  public:
    // The sheet that took name (or one that is the same file); none.
    const std::string* takenBy(const std::string& name) const {
        const auto group = taken_.find(roughKey(name));
        if (group == taken_.end()) return nullptr;
        for (const auto& [other, sheet] : group->second)
            if (other == name ||
                workbook::sameFile(workbook::fileSystemPath(other), workbook::fileSystemPath(name)))
                return &sheet;
        return nullptr;
    }
    void take(const std::string& name, const std::string& sheet) {
        taken_[roughKey(name)].emplace_back(name, sheet);
    }

  private:
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> taken_;
};

// Names of one family for each sheet that may use it.
void nameFamily(std::span<const std::string> sheets, OutputFamily family,
                std::vector<SheetNames>& names) {
    TakenNames taken;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        OutputNames chosen;
        try {
            chosen = specifiedOutputNames(family, sheets[i]);
        } catch (const std::exception&) {
            continue;  // the sheet's job says why
        }
        std::string apartFrom;
        for (int copy = 1;; ++copy) {
            const std::string* filledBy = taken.takenBy(chosen.filled);
            const std::string* cubicBy = taken.takenBy(chosen.cubicValues);
            if (filledBy == nullptr && cubicBy == nullptr) break;
            if (apartFrom.empty()) apartFrom = filledBy != nullptr ? *filledBy : *cubicBy;
            chosen = apartOutputNames(family, sheets[i], copy);
        }
        taken.take(chosen.filled, sheets[i]);
        taken.take(chosen.cubicValues, sheets[i]);
        if (family == OutputFamily::Msc) {
            names[i].msc = std::move(chosen);
            names[i].apartFromMsc = std::move(apartFrom);
        } else {
            names[i].converter = std::move(chosen);
            names[i].apartFromConverter = std::move(apartFrom);
        }
    }
}

}  // namespace

BatchSheets collectSheets(std::span<const std::string> paths, bool recursive) {
    namespace fs = std::filesystem;
    BatchSheets found;
    SeenFiles seen;
    const auto take = [&](const fs::path& file, const std::string& text) {
        if (!seen.firstTime(file)) return;
        if (skippedByName(file))
            found.skipped.push_back(text);
        else
            found.sheets.push_back(text);
    };
    for (const std::string& given : paths) {
        const fs::path path = workbook::fileSystemPath(given);
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (!error && fs::is_regular_file(status)) {
            // Named one by one too: a shell pattern such as *.xls* names our outputs.
            take(path, given);
            continue;
        }
        if (error || !fs::is_directory(status)) {
            found.unreadable.push_back({given, notAFileCause(path)});
            continue;
        }
        std::vector<FoundEntry> entries;
        walkFolder(path, recursive, entries);
        std::stable_sort(entries.begin(), entries.end(),
                         [](const FoundEntry& a, const FoundEntry& b) { return a.path < b.path; });
        for (const FoundEntry& entry : entries) {
            if (entry.cause.empty())
                take(entry.path, workbook::pathText(entry.path));
            else
                found.unreadable.push_back({workbook::pathText(entry.path), entry.cause});
        }
    }
    return found;
}

std::vector<SheetNames> batchOutputNames(std::span<const std::string> sheets,
                                         std::optional<Carrier> carrier) {
    std::vector<SheetNames> names(sheets.size());
    // A name of one family is never one of the other (.xls and .xlsx), so
    // each is kept apart within itself.
    if (!carrier || familyOf(*carrier) == OutputFamily::Converter)
        nameFamily(sheets, OutputFamily::Converter, names);
    if (!carrier || familyOf(*carrier) == OutputFamily::Msc)
        nameFamily(sheets, OutputFamily::Msc, names);
    return names;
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

    const std::vector<SheetNames> names = batchOutputNames(sheets, options.carrier);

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
                outcomes[i] = runSheet(sheets[i], env, options.carrier, stops, names[i]);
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
        for (unsigned w = 1; w < workers; ++w) {
            try {
                pool.push_back(options.startWorker ? options.startWorker(work)
                                                   : std::jthread(work));
            } catch (const std::exception& e) {
                // The threads there are, this one at least, take the sheets.
                if (options.notice)
                    options.notice("converting on " + std::to_string(pool.size() + 1) + " of " +
                                   std::to_string(workers) +
                                   " threads: no more could be started: " + e.what());
                break;
            }
        }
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

std::string namedApartText(const SheetOutcome& outcome) {
    std::string text = "saved as ";
    for (std::size_t i = 0; i < outcome.outputs.size(); ++i)
        text += (i ? " and " : "") + std::string(lastPathComponent(outcome.outputs[i]));
    return text + ", apart from the outputs of " +
           std::string(lastPathComponent(outcome.namedApartFrom));
}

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
                if (!o.namedApartFrom.empty()) line += "; " + namedApartText(o);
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
    for (const UnreadableEntry& entry : found.unreadable) {
        SheetOutcome outcome;
        outcome.path = entry.path;
        outcome.state = SheetState::Failed;
        outcome.cause = entry.cause;
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

}  // namespace ratedesk
