/*
 * Gives tests a temporary folder and helpers to read and write raw files and to look inside zip
 * packages. The folder is made on construction and deleted on destruction, so its path is valid
 * only while the object lives. Lookups separate an absent zip part, which yields nothing, from a
 * package that cannot be opened or inflated, which throws.
 */
#include "WriterTestSupport.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "tests/support/TempFolder.h"

namespace ratedesk::test {

ScratchFolder::ScratchFolder() { path_ = TempFolder::freshFolder(); }

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // Deleting entries needs write and search rights on their folder, so a test that took these
    // away would otherwise leave it behind. The error_code overloads keep the destructor from
    // throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    // Directory iteration order is unspecified, so sorting makes comparisons with a fixed list
    // repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> zipPart(const std::filesystem::path& package, const std::string& name) {
    int code = 0;
    // zip_discard closes the archive without writing anything back. The archive is declared before
    // the file handle, so the handle is closed first.
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open(package.string().c_str(), ZIP_RDONLY, &code), &zip_discard);
    if (!archive) throw std::runtime_error("not a zip package: " + package.string());
    zip_stat_t stat;
    if (zip_stat(archive.get(), name.c_str(), 0, &stat) != 0) return std::nullopt;
    std::string bytes(stat.size, '\0');
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen(archive.get(), name.c_str(), 0), &zip_fclose);
    // A short read counts as failure; an empty part passes, since 0 bytes are asked for and 0
    // returned.
    if (!file ||
        zip_fread(file.get(), bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size()))
        throw std::runtime_error("cannot inflate " + name);
    return bytes;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace ratedesk::test
