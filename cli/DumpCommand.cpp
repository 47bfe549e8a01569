#include "cli/DumpCommand.h"

#include <charconv>
#include <iostream>
#include <optional>
#include <string>

#include "cli/Usage.h"
#include "template/OutputNames.h"
#include "workbook/Dump.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"

namespace ratedesk::cli {

int dumpCommand(std::span<const std::string_view> args) {
    std::optional<std::string_view> file;
    std::optional<std::size_t> sheetIndex;
    std::optional<std::string_view> sheetName;
    bool summary = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--summary") {
            summary = true;
        } else if (arg == "--sheet" || arg == "--sheet-name") {
            if (i + 1 >= args.size()) return usageError(std::string(arg) + " needs a value");
            const std::string_view value = args[++i];
            if (arg == "--sheet-name") {
                sheetName = value;
            } else {
                std::size_t n = 0;
                const auto [end, ec] =
                    std::from_chars(value.data(), value.data() + value.size(), n);
                if (ec != std::errc() || end != value.data() + value.size())
                    return usageError("--sheet needs a sheet number from 0");
                sheetIndex = n;
            }
        } else if (arg.starts_with("--")) {
            return usageError("unknown option " + std::string(arg));
        } else if (!file) {
            file = arg;
        } else {
            return usageError("dump takes one file");
        }
    }
    if (!file) return usageError("dump needs a FILE");
    if (sheetIndex && sheetName) return usageError("give --sheet or --sheet-name, not both");

    try {
        const workbook::Workbook book = workbook::openWorkbook(fileSystemPath(*file));
        nlohmann::json out = workbook::dumpHeader(book);
        const std::size_t index = sheetName ? book.sheetIndex(*sheetName) : sheetIndex.value_or(0);
        if (book.sheetCount() > 0 || sheetIndex || sheetName)
            out["sheet"] = workbook::dumpSheet(book, index, !summary);
        else
            out["sheet"] = nullptr;
        std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "ratedesk dump: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace ratedesk::cli
