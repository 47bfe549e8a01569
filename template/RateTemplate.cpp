/*
 * Starts a Filled sheet and writes the cells whose text is the same on each data row.
 */
#include "template/RateTemplate.h"

namespace ratedesk {

workbook::NewWorkbook makeFilledWorkbook() {
    workbook::NewWorkbook book;
    // Headings count from 0, columns from 1: heading 24 goes to column 25.
    for (std::size_t i = 0; i < kTemplateHeadings.size(); ++i)
        book.setText(1, i + 1, kTemplateHeadings[i]);
    return book;
}

void writeConstantCells(workbook::NewWorkbook& filled, std::size_t row) {
    filled.setText(row, filled::kMode, "SEA");
    filled.setText(row, filled::kCurrency, "USD");
    filled.setText(row, filled::kContainerClass, "N");
    filled.setText(row, filled::kServiceLevel, "STD");
}

}  // namespace ratedesk
