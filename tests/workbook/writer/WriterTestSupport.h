#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/LinuxTools.h"

namespace ratedesk::test {

// A fresh empty folder, removed with everything in it at the end.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Names of the entries in the folder, sorted.
    std::vector<std::string> entries() const;

  private:
    std::filesystem::path path_;
};

// One part of a zip package, inflated; nothing when the package has no such part.
std::optional<std::string> zipPart(const std::filesystem::path& package, const std::string& name);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace ratedesk::test
