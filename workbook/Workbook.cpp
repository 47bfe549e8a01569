/*
 * Holds the sheets of a workbook and looks them up by index or name, with a list of merged ranges
 * kept at the same index as its sheet.
 */
#include "workbook/Workbook.h"

#include "workbook/WorkbookError.h"

namespace ratedesk::workbook {

Workbook::Workbook(std::vector<Sheet> sheets, DateSystem dateSystem,
                   std::vector<std::vector<std::string>> mergedRanges, WorkbookFormat format)
    : sheets_(std::move(sheets)),
      dateSystem_(dateSystem),
      merged_(std::move(mergedRanges)),
      format_(format) {
    // Gives each sheet a list, empty where none was passed, so an index valid for sheets_ is valid
    // for merged_ too.
    merged_.resize(sheets_.size());
}

std::vector<std::string> Workbook::sheetNames() const {
    std::vector<std::string> names;
    names.reserve(sheets_.size());
    for (const Sheet& sheet : sheets_) names.push_back(sheet.name());
    return names;
}

const Sheet& Workbook::sheet(std::size_t index) const {
    if (index >= sheets_.size())
        throw NoSuchSheet(std::to_string(index) + " (the workbook has " +
                          std::to_string(sheets_.size()) + " sheets)");
    return sheets_[index];
}

// Compares names exactly, case included, and the first match wins. The lookups by name go through
// here, so an unknown name throws before anything is indexed.
std::size_t Workbook::sheetIndex(std::string_view name) const {
    for (std::size_t i = 0; i < sheets_.size(); ++i)
        if (sheets_[i].name() == name) return i;
    throw NoSuchSheet("named \"" + std::string(name) + "\"");
}

const Sheet& Workbook::sheet(std::string_view name) const { return sheets_[sheetIndex(name)]; }

const std::vector<std::string>& Workbook::mergedRanges(std::string_view sheetName) const {
    return merged_[sheetIndex(sheetName)];
}

const std::vector<std::string>& Workbook::mergedRanges(std::size_t index) const {
    sheet(index);  // throws for a bad index
    return merged_[index];
}

}  // namespace ratedesk::workbook
