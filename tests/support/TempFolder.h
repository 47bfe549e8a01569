/*
 * Gives a test a folder of its own on disk that goes away when the object leaves scope. The
 * constructor takes a newly created root and may add a suffix below it; path() and fileNames()
 * work on that deeper folder, while the destructor removes from the root, so the levels made for
 * the suffix go too.
 */
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace ratedesk::test {

// The names in folder, sorted.
inline std::vector<std::string> sortedFileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh folder under the system's temporary folder, removed with its contents.
class TempFolder {
  public:
    explicit TempFolder(const std::string& suffix = "") {
        root_ = freshFolder();
        path_ = root_;
        if (!suffix.empty()) {
            // The suffix must be relative: for an absolute one, operator/ drops root_ from the
            // result.
            path_ = root_ / suffix;
            std::filesystem::create_directories(path_);
        }
    }
    ~TempFolder() {
        // With an error_code, remove_all reports a failure here instead of throwing, which would
        // end the program from inside a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    std::vector<std::string> fileNames() const { return sortedFileNames(path_); }

    // A new folder of its own under the temporary folder: created, not found.
    static std::filesystem::path freshFolder() {
        std::random_device entropy;
        std::uniform_int_distribution<int> letter(0, 25);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = "ratedesk-";
            for (int i = 0; i < 8; ++i) name += static_cast<char>('a' + letter(entropy));
            const auto folder = std::filesystem::temp_directory_path() / name;
            // True means this call made the folder, so a name already taken leads to another try,
            // not to a shared folder.
            if (std::filesystem::create_directory(folder)) return folder;
        }
        throw std::runtime_error("no fresh temporary folder");
    }

  private:
    std::filesystem::path root_;
    std::filesystem::path path_;
};

}  // namespace ratedesk::test
