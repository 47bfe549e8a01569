#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "workbook/platform/NativeFiles.h"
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

// The folder a file of this path goes into ("." for a bare name).
std::filesystem::path folderOf(const std::filesystem::path& path);

// Writes bytes to target through a ReplacingFile: the old file stays whole
// until the new one is complete on the disk. Throws WorkbookError with the cause.
void replaceFile(const std::filesystem::path& target, std::string_view bytes);

}  // namespace ratedesk::workbook
