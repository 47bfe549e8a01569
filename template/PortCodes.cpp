/*
 * Reads the port-code sheet into two parallel columns and answers exact name lookups from a hash
 * index over them. The loader takes every row of the first sheet, shortens the names if asked, and
 * hands both columns to the table, which builds its index once in the constructor. The table owns
 * copies of the cells, so it outlives the workbook they came from.
 */
#include "template/PortCodes.h"

#include <system_error>

#include "workbook/CellRef.h"
#include "workbook/NumberText.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"

namespace ratedesk {

using workbook::CellValue;

PortCodeTable::PortCodeTable(std::vector<CellValue> codes, std::vector<CellValue> names)
    : abbriviation(std::move(codes)), origin(std::move(names)) {
    // An index position found through origin is used directly in abbriviation, so the lengths must
    // match.
    if (abbriviation.size() != origin.size())
        throw std::logic_error("a port table with more codes than names");
    firstRow_.reserve(origin.size());
    for (std::size_t i = 0; i < origin.size(); ++i)
        if (const auto* name = std::get_if<std::string>(&origin[i]))
            firstRow_.try_emplace(*name, i);  // an upper row keeps its place
}

std::optional<CellValue> PortCodeTable::lookup(std::string_view query) const {
    const auto found = firstRow_.find(query);
    if (found == firstRow_.end()) return std::nullopt;
    // A hit whose code cell is blank still returns a value, unlike a miss.
    return abbriviation[found->second];
}

std::string firstCommaName(const CellValue& cell, std::string_view cellName) {
    if (const auto* number = std::get_if<double>(&cell))
        throw PortTableError(std::string(kPortCodesFile) + ": cell " + std::string(cellName) +
                             ": expected a port name, found the number " +
                             workbook::numberText(*number));
    const std::string& text = std::get<std::string>(cell);
    // "Paris, FR" and "Paris, US" both become "Paris", and lookup then answers with the upper
    // row's code.
    return text.substr(0, text.find(','));
}

PortCodeTable loadPortCodeTable(const std::filesystem::path& path, PortNameForm form) {
    workbook::Workbook book;
    try {
        book = workbook::openWorkbook(path);
    } catch (const workbook::WorkbookError& e) {
        // A program started from a menu looks in the home folder: say where.
        std::string where;
        // With the error code, a folder that cannot be determined only drops the hint instead of
        // throwing in place of the PortTableError.
        std::error_code error;
        if (path.is_relative())
            if (const auto folder = std::filesystem::absolute(path, error).parent_path(); !error)
                where = " (looked in the folder " + folder.string() + ")";
        throw PortTableError("the port-code table " + path.string() + " cannot be read" + where +
                             ": " + e.what());
    }
    if (book.sheetCount() == 0)
        throw PortTableError("the port-code table " + path.string() + " has no sheet");
    const workbook::Sheet& sheet = book.sheet(0);

    std::vector<CellValue> codes, names;
    codes.reserve(sheet.rows());
    names.reserve(sheet.rows());
    const auto cellOrEmpty = [&](std::size_t row, std::size_t col) -> CellValue {
        // A sheet narrower than column E yields empty names rather than a read past its width.
        return col < sheet.cols() ? sheet.cell(row, col) : CellValue(std::string());
    };
    for (std::size_t row = 0; row < sheet.rows(); ++row) {
        codes.push_back(cellOrEmpty(row, 0));
        // Columns count from 0 here, so 4 is column E.
        CellValue name = cellOrEmpty(row, 4);
        if (form == PortNameForm::FirstComma)
            name = firstCommaName(name, workbook::cellName(row, 4));
        names.push_back(std::move(name));
    }
    return PortCodeTable(std::move(codes), std::move(names));
}

PortCodeTable getPortSheetValue(const std::filesystem::path& path) {
    return loadPortCodeTable(path, PortNameForm::FirstComma);
}

}  // namespace ratedesk
