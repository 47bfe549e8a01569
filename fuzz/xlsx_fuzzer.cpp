// libFuzzer target of the OOXML reader: any bytes, read or rejected with a
// WorkbookError. Seeds: fuzz/corpus/xlsx (stored, not deflated, so that
// mutations reach the XML).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"
#include "workbook/xlsx/XlsxReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        // Straight to the OOXML reader, so that inputs whose signature the
        // mutator broke still reach libzip.
        ratedesk::workbook::xlsx::readXlsx(bytes);
    } catch (const ratedesk::workbook::WorkbookError&) {
    }
    try {
        ratedesk::workbook::openWorkbookFromMemory(bytes);
    } catch (const ratedesk::workbook::WorkbookError&) {
    }
    return 0;
}
