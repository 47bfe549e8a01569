// libFuzzer target of the OOXML reader: any bytes, read or rejected with a
// WorkbookError, and read alike with the sheet scanner and with expat alone
// (the same cells, or the same error). Seeds: fuzz/corpus/xlsx (stored, not
// deflated, so that mutations reach the XML).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "dump/SheetDump.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"
#include "workbook/xlsx/XlsxReader.h"

namespace {

using namespace ratedesk::workbook;

// The whole workbook as text; the cells only of sheets small enough to list.
std::string outcome(std::string_view bytes, bool scanner) {
    try {
        xlsx::XlsxReadOptions options;
        options.sheetScanner = scanner;
        const Workbook book = xlsx::readXlsx(bytes, options);
        nlohmann::json out = dumpHeader(book);
        for (std::size_t i = 0; i < book.sheetCount(); ++i) {
            const Sheet& sheet = book.sheet(i);
            const bool small = sheet.rows() * sheet.cols() <= 100'000;
            nlohmann::json one = dumpSheet(book, i, small);
            if (!small) one["store"] = sheet.storeBytes();
            out["sheets_read"].push_back(std::move(one));
        }
        return out.dump();
    } catch (const WorkbookError& e) {
        return std::string(typeid(e).name()) + ": " + e.what();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Straight to the OOXML reader, so that inputs whose signature the
    // mutator broke still reach libzip.
    const std::string scanned = outcome(bytes, true);
    const std::string expat = outcome(bytes, false);
    if (scanned != expat) {
        std::fprintf(stderr, "scanner and expat differ\nscanner: %.2000s\nexpat:   %.2000s\n",
                     scanned.c_str(), expat.c_str());
        std::abort();
    }
    try {
        openWorkbookFromMemory(bytes);
    } catch (const WorkbookError&) {
    }
    return 0;
}
