#include "app/jobs/BatchWalk.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "carriers/CarrierRecognition.h"
#include "workbook/Files.h"

namespace ratedesk {

namespace {

bool skippedByName(const std::filesystem::path& file) {
    return hasOwnOutputName(workbook::pathText(file.filename()));
}

bool notASheet(const std::filesystem::path& file) {
    const std::string name = workbook::pathText(file.filename());
    return name.starts_with(".") || name.starts_with("~$");
}

// What an entry that is no file to read and no folder to walk is.
std::string notAFileCause(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = workbook::fileStatus(path, error);
    if (error) {
        std::error_code linkError;
        if (fs::is_symlink(workbook::linkStatus(path, linkError)) &&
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
    for (const fs::path& path : workbook::folderEntries(folder, error)) {
        std::error_code ignored;
        // Folders are walked where they are, not through links: a link can loop.
        if (fs::is_directory(workbook::linkStatus(path, ignored))) {
            if (recursive) subfolders.push_back(path);
            continue;
        }
        if (notASheet(path)) continue;
        std::error_code statusError;
        const fs::file_status status = workbook::fileStatus(path, statusError);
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
        const std::uintmax_t size = workbook::fileSize(file, error);
        if (error) return true;
        std::vector<std::filesystem::path>& sameSize = bySize_[size];
        for (const auto& other : sameSize)
            if (workbook::equivalentFiles(file, other, error)) return false;
        sameSize.push_back(file);
        return true;
    }

  private:
    std::set<std::string> paths_;
    std::map<std::uintmax_t, std::vector<std::filesystem::path>> bySize_;
};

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
        const fs::file_status status = workbook::fileStatus(path, error);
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

}  // namespace ratedesk
