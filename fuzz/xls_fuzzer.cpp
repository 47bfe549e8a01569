// libFuzzer entry for the .xls reader: every input is read or refused with a
// WorkbookError; anything else (a crash, a sanitizer report, another
// exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Zip input goes to the OOXML reader, which has its own fuzzer.
    if (bytes.starts_with("PK")) return 0;
    try {
        const ratedesk::workbook::Workbook book = ratedesk::workbook::openWorkbookFromMemory(bytes);
        for (std::size_t i = 0; i < book.sheetCount(); ++i) {
            const auto& sheet = book.sheet(i);
            if (sheet.rows() > 0 && sheet.cols() > 0)
                (void)sheet.view(sheet.rows() - 1, sheet.cols() - 1);
        }
    } catch (const ratedesk::workbook::WorkbookError&) {
    }
    return 0;
}
