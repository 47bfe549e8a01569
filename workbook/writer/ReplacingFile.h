#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "workbook/Files.h"
#include "workbook/writer/ByteSink.h"

namespace ratedesk::workbook {

// A new file beside its target, named ".ratedesk-<10 letters or digits>.tmp",
// that takes the target's place only when put there and is removed
// otherwise: a failed save leaves neither a half-written file under the
// target's name nor a temporary one beside it.
class ReplacingFile final : public ByteSink {
  public:
    // Creates the temporary file; throws WorkbookError when the folder takes none.
    explicit ReplacingFile(std::filesystem::path target);
    ReplacingFile(ReplacingFile&& other) noexcept;
    ReplacingFile& operator=(ReplacingFile&&) = delete;
    ~ReplacingFile() override;

    void write(std::string_view bytes) override;
    // Writes out what is buffered, syncs the file to the disk and closes it:
    // from here on it is complete, whatever happens to the machine.
    void finish();
    // Renames the finished file over the target.
    void putInPlace();

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporary() const { return temporary_; }
    // The temporary file went without this object (another save finished
    // an interrupted commit that named it): nothing is left to remove.
    void forget() { temporary_.clear(); }

  private:
    void writeBuffer();

    std::filesystem::path target_;
    std::filesystem::path temporary_;  // empty once put in place
    std::optional<NewFile> file_;
    std::string buffer_;
};

// Removes from folder the temporary files of saves that never ended (a
// killed process leaves them) once they are a day old; a younger one may
// belong to a save still running. Only files of our exact name pattern go.
void removeStaleTemporaryFiles(const std::filesystem::path& folder);

// Renames that belong together (a pair's two workbooks, and a page): the
// marker written into folder before the first, "<temporary>\t<target>" as
// JSON, complete and synced before it appears under the first temporary
// file's name with ".pair" for ".tmp". Returns its path.
std::filesystem::path writeCommitMarker(
    const std::filesystem::path& folder,
    std::span<const std::pair<std::filesystem::path, std::filesystem::path>> renames);

// Finishes the commits a killed save left marked in folder: the temporary
// files still there are renamed over their targets in the marked order, so
// a pair is never left half new; where one is missing out of that order
// (removed by hand), the rest are removed instead and the old files stay.
// The marker goes either way. Best effort: nothing is thrown.
void finishInterruptedCommits(const std::filesystem::path& folder);

// The folder a file of this path goes into ("." for a bare name).
std::filesystem::path folderOf(const std::filesystem::path& path);

// Writes bytes to target through a ReplacingFile: the old file stays whole
// until the new one is complete on the disk. Throws WorkbookError with the cause.
void replaceFile(const std::filesystem::path& target, std::string_view bytes);

}  // namespace ratedesk::workbook
