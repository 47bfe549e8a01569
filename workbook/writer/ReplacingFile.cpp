/*
 * Writes new contents beside the target under a random temporary name and renames them over it
 * once they are complete. The calls go write, finish, putInPlace; the destructor removes a
 * temporary file that was not put in place. replaceFile runs this sequence for a single target
 * after tidying its folder. For renames that belong together, a marker file lists the pairs, so
 * that a later save can finish what a killed process left half done. Leftovers are found by their
 * name pattern.
 */
#include "workbook/writer/ReplacingFile.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <random>
#include <system_error>
#include <vector>

#include "workbook/WorkbookError.h"

namespace ratedesk::workbook {

namespace {

constexpr std::string_view kPrefix = ".ratedesk-";
constexpr std::string_view kSuffix = ".tmp";
// Names are drawn and recognised with the same three constants; after a change, leftovers under
// the old pattern are no longer found.
constexpr std::size_t kRandomLetters = 10;
// Large enough that the sheet pieces go out in few writes.
constexpr std::size_t kBufferBytes = 256 * 1024;

bool isLowerLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }

// Whether name is one ReplacingFile gives its temporary files.
bool isTemporaryFileName(std::string_view name) {
    // The length comes first: at exactly 10 + 10 + 4 = 24 characters the prefix and suffix cannot
    // overlap, and the substr below stays in range.
    if (name.size() != kPrefix.size() + kRandomLetters + kSuffix.size() ||
        !name.starts_with(kPrefix) || !name.ends_with(kSuffix))
        return false;
    for (const char c : name.substr(kPrefix.size(), kRandomLetters))
        if (!isLowerLetterOrDigit(c)) return false;
    return true;
}

}  // namespace

std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

ReplacingFile::ReplacingFile(std::filesystem::path target) : target_(std::move(target)) {
    // The target's own folder, so that the later rename stays within one file system.
    const std::filesystem::path folder = folderOf(target_);
    std::random_device entropy;
    std::uniform_int_distribution<unsigned> digit(0, 35);
    // Only a name already taken leads to another draw; any other WorkbookError ends the loop at
    // once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(kPrefix);
        for (std::size_t i = 0; i < kRandomLetters; ++i) {
            const unsigned d = digit(entropy);
            // 0 to 9 give the digits and 10 to 35 the letters: 10 becomes 'a', 35 becomes 'z'.
            name.push_back(static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10));
        }
        name += kSuffix;
        try {
            file_.emplace(NewFile::create(folder / name));
            // Set only after the file was created here, because the destructor removes whatever
            // this path names.
            temporary_ = folder / name;
            buffer_.reserve(kBufferBytes);
            return;
        } catch (const NewFile::FileExists&) {
            // Another save's name: draw again.
        } catch (const WorkbookError& e) {
            throw WorkbookError("cannot create a file in the folder " + pathText(folder) + ": " +
                                e.what());
        }
    }
    throw WorkbookError("no free temporary file name in the folder " + pathText(folder));
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      file_(std::move(other.file_)),
      buffer_(std::move(other.buffer_)) {
    // A moved-from path has no specified value and a moved-from optional still counts as filled.
    // Without these two lines the source's destructor could remove the file its new owner is
    // writing.
    other.temporary_.clear();
    other.file_.reset();
}

ReplacingFile::~ReplacingFile() {
    file_.reset();  // closed before removal, which Windows needs
    if (!temporary_.empty()) {
        std::error_code ignored;
        removeFile(temporary_, ignored);
    }
}

// Must not be called after finish, which empties file_. With 200 KiB buffered, a piece of 100 KiB
// first sends the buffer out and is then buffered itself; a piece of 300 KiB goes straight to the
// file after the buffer, so the order of the bytes is kept.
void ReplacingFile::write(std::string_view bytes) {
    if (buffer_.size() + bytes.size() <= kBufferBytes) {
        buffer_.append(bytes);
        return;
    }
    writeBuffer();
    if (bytes.size() >= kBufferBytes)
        file_->write(bytes);
    else
        buffer_.append(bytes);
}

void ReplacingFile::writeBuffer() {
    file_->write(buffer_);
    buffer_.clear();
}

void ReplacingFile::finish() {
    writeBuffer();
    file_->syncToDisk();
    // Taken out of the member first, so that file_ is empty even if close throws; the destructor
    // then still removes the temporary file.
    NewFile file = std::move(*file_);
    file_.reset();
    file.close();
}

// Call finish first. If the rename fails, temporary_ stays set and the destructor removes the new
// file, while after success there is nothing left to remove.
void ReplacingFile::putInPlace() {
    std::error_code error;
    renameFile(temporary_, target_, error);
    if (error) throw WorkbookError(error.message());
    temporary_.clear();
}

void removeStaleTemporaryFiles(const std::filesystem::path& folder) {
    using Clock = std::filesystem::file_time_type::clock;
    const auto dayAgo = Clock::now() - std::chrono::hours(24);
    std::error_code error;
    std::vector<std::filesystem::path> stale;
    for (const auto& path : folderEntries(folder, error)) {
        if (!isTemporaryFileName(pathText(path.filename()))) continue;
        std::error_code ignored;
        // A link is passed over even if it leads to a regular file.
        if (!isRegularFile(path, ignored) || std::filesystem::is_symlink(linkStatus(path, ignored)))
            continue;
        const auto written = lastWriteTime(path, ignored);
        // A file whose time cannot be read is kept.
        if (!ignored && written < dayAgo) stale.push_back(path);
    }
    // Tidying only: a file that will not go stays for the next save.
    for (const auto& path : stale) removeFile(path, error);
}

namespace {

constexpr std::string_view kMarkerSuffix = ".pair";
// Checked before memory is set aside for the marker's text; a larger file is left where it is.
constexpr std::uintmax_t kMarkerLimit = 1 << 20;

// Swaps ".pair" for ".tmp" and applies the temporary-name test, so ".ratedesk-ab12cd34ef.pair"
// passes.
bool isMarkerName(std::string_view name) {
    if (!name.ends_with(kMarkerSuffix)) return false;
    std::string asTemporary(name.substr(0, name.size() - kMarkerSuffix.size()));
    return isTemporaryFileName(asTemporary + std::string(kSuffix));
}

void finishMarkedCommit(const std::filesystem::path& marker) {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::uintmax_t size = fileSize(marker, error);
    if (error || size > kMarkerLimit) return;
    std::vector<std::pair<fs::path, fs::path>> renames;
    try {
        std::string bytes(static_cast<std::size_t>(size), '\0');
        bytes.resize(ReadingFile::open(marker).readAt(0, bytes.data(), bytes.size()));
        const nlohmann::json text = nlohmann::json::parse(bytes);
        for (const auto& rename : text.at("renames"))
            renames.emplace_back(fileSystemPath(rename.at(0).get<std::string>()),
                                 fileSystemPath(rename.at(1).get<std::string>()));
    } catch (const std::exception&) {
        return;  // not one of ours, or unreadable: left alone
    }
    // Renamed ones are gone from their temporary names, in order; one gone
    // after one still there was removed by someone, and the commit cannot
    // be finished as marked.
    std::vector<bool> there;
    // Recorded for all pairs before the first rename, since the renames below change the answer.
    for (const auto& [temporary, target] : renames)
        there.push_back(isRegularFile(temporary, error));
    bool inOrder = true;
    // Missing, there, there means the first rename was done and the rest can follow. There,
    // missing, there is out of order, so the remaining temporary files are removed.
    for (std::size_t i = 1; i < there.size(); ++i)
        if (there[i - 1] && !there[i]) inOrder = false;
    for (std::size_t i = 0; i < renames.size(); ++i) {
        if (!there[i]) continue;
        if (!inOrder) {
            removeFile(renames[i].first, error);
            continue;
        }
        renameFile(renames[i].first, renames[i].second, error);
        // Another process finishing the same commit took it first: fine.
        std::error_code gone;
        if (error && fileExists(renames[i].first, gone)) return;  // kept for the next try
    }
    // The renames should reach the disk before the marker goes, or a crash could lose both them
    // and the list needed to repeat them.
    for (const auto& [temporary, target] : renames) {
        try {
            syncFolder(folderOf(target));
        } catch (const WorkbookError&) {
        }
    }
    removeFile(marker, error);
}

}  // namespace

// renames must not be empty, and its first temporary name must end in ".tmp", because the marker's
// name is made from it.
std::filesystem::path writeCommitMarker(
    const std::filesystem::path& folder,
    std::span<const std::pair<std::filesystem::path, std::filesystem::path>> renames) {
    nlohmann::json list = nlohmann::json::array();
    // Absolute paths, so that a process with another working directory finds the same files.
    for (const auto& [temporary, target] : renames)
        list.push_back({pathText(std::filesystem::absolute(temporary)),
                        pathText(std::filesystem::absolute(target))});
    const std::string text = nlohmann::json{{"renames", list}}.dump();
    // Named after the first temporary file, which is this save's alone;
    // written under a temporary name and renamed, so it is whole when seen.
    std::string name = pathText(renames.front().first.filename());
    name.replace(name.size() - kSuffix.size(), kSuffix.size(), kMarkerSuffix);
    ReplacingFile marker(folder / name);
    marker.write(text);
    marker.finish();
    marker.putInPlace();
    // Makes the marker's name durable before the caller starts on the renames.
    syncFolder(folder);
    return folder / name;
}

void finishInterruptedCommits(const std::filesystem::path& folder) {
    std::error_code error;
    std::vector<std::filesystem::path> markers;
    for (const auto& path : folderEntries(folder, error))
        if (isMarkerName(pathText(path.filename()))) markers.push_back(path);
    for (const auto& marker : markers) finishMarkedCommit(marker);
}

void replaceFile(const std::filesystem::path& target, std::string_view bytes) {
    // Goes before the stale files are removed: a marked commit may still need temporary files more
    // than a day old.
    finishInterruptedCommits(folderOf(target));
    removeStaleTemporaryFiles(folderOf(target));
    ReplacingFile file(target);
    file.write(bytes);
    file.finish();
    // If this throws, the target is untouched and the destructor of file removes the new one.
    checkReplaceable(target);
    file.putInPlace();
    syncFolder(folderOf(target));
}

}  // namespace ratedesk::workbook
