#pragma once

#include <chrono>
#include <span>
#include <string>
#include <string_view>

#include "workbook/writer/NewWorkbook.h"

// The small fixed parts of a one-sheet OOXML package, as libxlsxwriter wrote
// them for us before, so that every reader sees the same workbook.
namespace ratedesk::workbook::package {

inline constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

std::string contentTypes(bool sharedStrings);
std::string_view rootRelationships();
std::string workbookRelationships(bool sharedStrings);
std::string_view workbookXml();
std::string_view appProperties();
std::string coreProperties(std::chrono::system_clock::time_point created);
std::string_view theme();
// Fill i of the span is style i + 1 of the cells.
std::string styles(std::span<const SolidFill> fills);

}  // namespace ratedesk::workbook::package
