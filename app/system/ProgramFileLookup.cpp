#include "app/system/ProgramFileLookup.h"

#include <system_error>

#include "app/system/SystemServices.h"

namespace ratedesk {

namespace {

bool isFile(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

}  // namespace

std::filesystem::path programFile(std::string_view name) {
    const std::filesystem::path own(name);
    if (isFile(own)) return own;
    const std::filesystem::path folder = installedDataFolder();
    if (!folder.empty() && isFile(folder / own)) return folder / own;
    return own;
}

}  // namespace ratedesk
