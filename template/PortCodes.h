#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "workbook/CellValue.h"

namespace ratedesk {

// The users' table of port codes, read from the working directory afresh by
// every conversion that needs it.
inline constexpr std::string_view kPortCodesFile = "port_codes.xlsx";

// How the names of column E are taken.
enum class PortNameForm {
    WholeText,   // the cell as read
    FirstComma,  // the text before the first comma, untrimmed
};

// The table could not be read: missing or unreadable file, no sheet, or a
// number in column E where the first-comma form needs text.
class PortTableError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One entry per row of the first sheet, heading and blank rows included:
// the code of column A and the name of column E, both as read.
class PortCodeTable {
  public:
    PortCodeTable() = default;
    PortCodeTable(std::vector<workbook::CellValue> codes, std::vector<workbook::CellValue> names);

    // The code of the topmost entry whose name is exactly the query (no
    // trimming, no case folding); a name held as a number never matches.
    // Nothing on a miss. Indexed, so a lookup costs no scan of the table.
    std::optional<workbook::CellValue> lookup(std::string_view query) const;

    std::size_t size() const { return abbriviation.size(); }
    const std::vector<workbook::CellValue>& codes() const { return abbriviation; }
    const std::vector<workbook::CellValue>& names() const { return origin; }

  private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::vector<workbook::CellValue> abbriviation;  // codes, row order
    std::vector<workbook::CellValue> origin;        // names, row order
    // For each text name, the position of its topmost row.
    std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> firstRow_;
};

// The first-comma name of a cell: the text before its first comma, the whole
// text without one; throws PortTableError for a number (cell names it).
std::string firstCommaName(const workbook::CellValue& cell, std::string_view cellName);

// Loads the table from path in the given name form. Throws PortTableError.
PortCodeTable loadPortCodeTable(const std::filesystem::path& path, PortNameForm form);

// The loader as the MSC converter names it: the first-comma form.
PortCodeTable getPortSheetValue(const std::filesystem::path& path);

}  // namespace ratedesk
