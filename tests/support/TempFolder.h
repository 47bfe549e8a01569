#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace ratedesk::test {

// A fresh folder under the system's temporary folder, removed with its contents.
class TempFolder {
  public:
    explicit TempFolder(const std::string& suffix = "") {
        std::string pattern = (std::filesystem::temp_directory_path() / "ratedesk-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        path_ = root_;
        if (!suffix.empty()) {
            path_ = root_ / suffix;
            std::filesystem::create_directories(path_);
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    std::vector<std::string> fileNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::filesystem::path root_;
    std::filesystem::path path_;
};

}  // namespace ratedesk::test
