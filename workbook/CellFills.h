#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "workbook/CellRef.h"

namespace ratedesk::workbook {

// A cell whose style gives it a solid pattern fill in explicit ARGB colours
// (0xFFFF0000 is opaque red). Fills by theme or palette index are not told.
struct CellFill {
    CellPosition cell;
    std::uint32_t foreground = 0;
    std::uint32_t background = 0;
    bool operator==(const CellFill&) const = default;
};

// The solid-filled cells of a sheet (by index, as Workbook::sheet counts), in
// document order. OOXML only: a legacy .xls workbook gives none, since its
// fills are not read. Throws WorkbookError as openWorkbook does, NoSuchSheet
// for an index past the last sheet.
std::vector<CellFill> readSolidFills(const std::filesystem::path& path, std::size_t sheetIndex);
std::vector<CellFill> readSolidFillsFromMemory(std::string_view bytes, std::size_t sheetIndex);

}  // namespace ratedesk::workbook
