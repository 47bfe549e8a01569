#pragma once

// Hyundai-layout rate sheets written as real workbooks through our writer.

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "workbook/CellValue.h"
#include "workbook/writer/NewWorkbook.h"

namespace ratedesk::test {

// One source row: port in C, the three rates in D to F, routing in K,
// transit times in L to N, start and expiry serials in P and Q.
struct HyundaiRow {
    workbook::CellValue port;
    std::array<workbook::CellValue, 3> rates{1000.0, 2000.0, 2100.0};
    std::string routing = "SHANGHAI VIA BUSAN";
    double start = 44197;   // 2021-01-01
    double expiry = 44227;  // 2021-01-31
};

// "S/C NO." in B2 with the contract beside it, "POL" in C10, the rows from
// spreadsheet row 12 on, the end marker in column B two rows below the last
// (row 18 at the earliest).
inline workbook::NewWorkbook hyundaiWorkbook(const std::vector<HyundaiRow>& rows,
                                             const std::string& contract = "HDMU2021") {
    workbook::NewWorkbook book;
    book.setText(2, 2, "S/C NO.");
    book.setText(2, 3, contract);
    book.setText(10, 3, "POL");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const HyundaiRow& row = rows[i];
        const std::size_t r = 12 + i;
        book.set(r, 3, row.port);
        for (std::size_t j = 0; j < 3; ++j) book.set(r, 4 + j, row.rates[j]);
        book.setText(r, 11, row.routing);
        for (std::size_t c = 12; c <= 14; ++c) book.setNumber(r, c, 20);
        book.setNumber(r, 16, row.start);
        book.setNumber(r, 17, row.expiry);
    }
    const std::size_t marker = std::max<std::size_t>(18, 12 + rows.size() + 1);
    book.setText(marker, 2, "Remarks");
    return book;
}

inline void writeHyundaiWorkbook(const std::filesystem::path& file,
                                 const std::vector<HyundaiRow>& rows,
                                 const std::string& contract = "HDMU2021") {
    hyundaiWorkbook(rows, contract).save(file);
}

}  // namespace ratedesk::test
