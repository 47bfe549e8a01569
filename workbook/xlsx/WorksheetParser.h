#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "workbook/DateSerial.h"
#include "workbook/Sheet.h"
#include "workbook/xlsx/XlsxReader.h"
#include "workbook/xlsx/ZipArchive.h"

namespace ratedesk::workbook::xlsx {

struct ParsedSheet {
    Sheet sheet;
    std::vector<std::string> mergedRanges;  // "B20:B25", in document order
};

struct WorksheetContext {
    std::shared_ptr<StringPool> pool;
    std::span<const std::uint32_t> sharedStrings;  // shared string index -> pool index
    DateSystem dateSystem = DateSystem::Excel1900;
};

// Streams one worksheet part into a sheet. Throws DamagedWorkbook naming the
// sheet and cell for values that are not what their type says.
// With options.sheetScanner, through the scanner first and through expat only
// where it gives up.
ParsedSheet readWorksheet(ZipArchive& archive, std::uint64_t entry, const std::string& partName,
                          const std::string& sheetName, const WorksheetContext& context,
                          const XlsxReadOptions& options = {});

// An ISO 8601 date, date-time or time ("2021-01-01", "2021-01-01T10:10:10.5Z",
// "10:10:10") as a date serial; nothing when the text is not one.
std::optional<double> serialFromIsoText(std::string_view text, DateSystem system);

}  // namespace ratedesk::workbook::xlsx
