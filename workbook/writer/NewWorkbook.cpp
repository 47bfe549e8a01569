#include "workbook/writer/NewWorkbook.h"

#include "workbook/WorkbookError.h"

namespace ratedesk::workbook {

void NewWorkbook::set(std::size_t row, std::size_t col, const CellValue& value) {
    auto& cell = cells_[{row, col}];
    if (isEmpty(value))
        cell.value.reset();
    else
        cell.value = value;
}
void NewWorkbook::setText(std::size_t row, std::size_t col, std::string_view text) {
    set(row, col, std::string(text));
}
void NewWorkbook::setNumber(std::size_t row, std::size_t col, double value) {
    set(row, col, value);
}
void NewWorkbook::setFill(std::size_t row, std::size_t col, SolidFill fill) {
    cells_[{row, col}].fill = fill;
}
std::optional<CellValue> NewWorkbook::value(std::size_t row, std::size_t col) const {
    const auto it = cells_.find({row, col});
    return it == cells_.end() ? std::nullopt : it->second.value;
}
std::optional<SolidFill> NewWorkbook::fill(std::size_t row, std::size_t col) const {
    const auto it = cells_.find({row, col});
    return it == cells_.end() ? std::nullopt : it->second.fill;
}
std::size_t NewWorkbook::lastRow() const { return cells_.empty() ? 0 : cells_.rbegin()->first.first; }

void NewWorkbook::save(const std::filesystem::path&) const {
    throw WorkbookError("writing .xlsx is not built yet");
}

}  // namespace ratedesk::workbook
