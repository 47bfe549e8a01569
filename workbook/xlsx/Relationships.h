#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/xlsx/ZipArchive.h"

namespace ratedesk::workbook::xlsx {

struct Relationship {
    std::string id;
    std::string type;
    // The target as a part name inside the package ("xl/worksheets/sheet1.xml");
    // empty for external targets.
    std::string target;
    bool external = false;

    // True when the type URI ends in "/<kind>", whichever namespace (Transitional,
    // Strict, Microsoft) the writer used.
    bool hasType(std::string_view kind) const;
};

// Resolves a relationship target against the part that owns the relationship:
// relative to its folder, or from the package root when it starts with '/'.
// Backslashes count as '/', "." and ".." are resolved, %XX escapes decoded.
// Nothing when the target climbs out of the package.
std::optional<std::string> resolveTarget(std::string_view sourcePart, std::string_view target);

// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"; "" (the package) -> "_rels/.rels".
std::string relationshipsPartOf(std::string_view partName);

// The relationships of a part; empty when it has no relationships part.
// Throws DamagedWorkbook for a target outside the package.
std::vector<Relationship> readRelationships(ZipArchive& archive, std::string_view sourcePart);

}  // namespace ratedesk::workbook::xlsx
