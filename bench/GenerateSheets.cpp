// Writes the large workbooks the benchmarks read, the texts as shared strings.
//
//   ratedesk_generate_sheets ROWS COLS OUT.xlsx
//       rate-sheet-like rows of numbers and repeated texts
//   ratedesk_generate_sheets hyundai LINES EXAMPLE.xlsx OUT.xlsx
//       the example Hyundai sheet with its rate lines repeated to LINES lines
#include <xlsxwriter.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "workbook/Workbook.h"

namespace {

constexpr std::array<const char*, 12> kPorts = {
    "BUSAN",   "SHANGHAI",   "NINGBO",       "QINGDAO",         "ROTTERDAM", "HAMBURG",
    "ANTWERP", "FELIXSTOWE", "NEW YORK, NY", "LOS ANGELES, CA", "SINGAPORE", "PORT KLANG"};
constexpr std::array<const char*, 3> kContainers = {"20GP", "40GP", "40HC"};
constexpr std::array<const char*, 4> kNotes = {"USD", "ALL IN", "SUBJECT TO GRI", ""};

// Column kinds repeat every 9 columns: 4 texts, 5 numbers.
void writeCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col) {
    const unsigned r = row;
    switch (col % 9) {
        case 0:
            worksheet_write_string(sheet, row, col, kPorts[(r + col) % kPorts.size()], nullptr);
            break;
        case 1:
            worksheet_write_string(sheet, row, col, kPorts[(r * 7 + col) % kPorts.size()], nullptr);
            break;
        case 2:
            worksheet_write_string(sheet, row, col, kContainers[r % kContainers.size()], nullptr);
            break;
        case 3:
            if (const char* note = kNotes[(r / 3 + col) % kNotes.size()]; *note != '\0')
                worksheet_write_string(sheet, row, col, note, nullptr);
            else
                worksheet_write_string(sheet, row, col, "-", nullptr);
            break;
        case 4:  // whole rates
            worksheet_write_number(sheet, row, col, 100 + (r * 37 + col * 11) % 4900, nullptr);
            break;
        case 5:  // rates with cents
            worksheet_write_number(sheet, row, col, ((r * 131 + col) % 500000) / 100.0, nullptr);
            break;
        case 6:  // date serials
            worksheet_write_number(sheet, row, col, 44197 + (r % 730), nullptr);
            break;
        case 7:  // fractions with many digits
            worksheet_write_number(sheet, row, col, (r + 1) / 7.0 + col, nullptr);
            break;
        default:
            worksheet_write_number(sheet, row, col, static_cast<double>(r % 60), nullptr);
            break;
    }
}

void writeValue(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col,
                const ratedesk::workbook::CellValue& value) {
    if (const double* number = std::get_if<double>(&value))
        worksheet_write_number(sheet, row, col, *number, nullptr);
    else if (const auto& text = std::get<std::string>(value); !text.empty())
        worksheet_write_string(sheet, row, col, text.c_str(), nullptr);
}

// The example's rate lines are the rows from two below its "POL" heading on
// while column C holds something; the rows above and below them are kept as
// they are. Column B, the line number, is counted on through the copies.
int generateHyundai(long lines, const char* examplePath, const char* outPath) {
    const ratedesk::workbook::Workbook example = ratedesk::workbook::openWorkbook(examplePath);
    const ratedesk::workbook::Sheet& source = example.sheet(0);
    std::size_t first = source.rows();
    for (std::size_t r = 0; r < source.rows() && first == source.rows(); ++r)
        for (std::size_t c = 0; c < source.cols(); ++c)
            if (source.cell(r, c) == ratedesk::workbook::CellValue{std::string("POL")}) {
                first = r + 2;
                break;
            }
    std::size_t end = first;
    while (end < source.rows() && !ratedesk::workbook::isEmpty(source.cell(end, 2))) ++end;
    if (end == first) {
        std::fprintf(stderr, "%s: no rate lines below a \"POL\" heading\n", examplePath);
        return 1;
    }

    lxw_workbook* book = workbook_new(outPath);
    lxw_worksheet* sheet = workbook_add_worksheet(book, source.name().c_str());
    lxw_row_t out = 0;
    const auto copyRow = [&](std::size_t r) {
        for (std::size_t c = 0; c < source.cols(); ++c)
            writeValue(sheet, out, static_cast<lxw_col_t>(c), source.cell(r, c));
        ++out;
    };
    for (std::size_t r = 0; r < first; ++r) copyRow(r);
    for (long line = 0; line < lines; ++line) {
        copyRow(first + static_cast<std::size_t>(line) % (end - first));
        if (std::holds_alternative<double>(source.cell(first, 1)))
            worksheet_write_number(sheet, out - 1, 1, static_cast<double>(line + 1), nullptr);
    }
    for (std::size_t r = end; r < source.rows(); ++r) copyRow(r);
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) {
        std::fprintf(stderr, "cannot write %s: %s\n", outPath, lxw_strerror(error));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[1]) == "hyundai") {
        const long lines = std::strtol(argv[2], nullptr, 10);
        if (lines < 1 || lines > 1000000) {
            std::fprintf(stderr, "LINES from 1 to 1000000\n");
            return 2;
        }
        try {
            return generateHyundai(lines, argv[3], argv[4]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", argv[3], e.what());
            return 1;
        }
    }
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: %s ROWS COLS OUT.xlsx\n"
                     "       %s hyundai LINES EXAMPLE.xlsx OUT.xlsx\n",
                     argv[0], argv[0]);
        return 2;
    }
    const long rows = std::strtol(argv[1], nullptr, 10);
    const long cols = std::strtol(argv[2], nullptr, 10);
    if (rows < 2 || cols < 1 || rows > 1048576 || cols > 16384) {
        std::fprintf(stderr, "rows from 2 to 1048576, columns from 1 to 16384\n");
        return 2;
    }
    // Not constant_memory: only then does libxlsxwriter write shared strings,
    // as Excel does.
    lxw_workbook* book = workbook_new(argv[3]);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Rates");
    for (lxw_col_t col = 0; col < cols; ++col) {
        const std::string heading = "Column " + std::to_string(col + 1);
        worksheet_write_string(sheet, 0, col, heading.c_str(), nullptr);
    }
    for (lxw_row_t row = 1; row < static_cast<lxw_row_t>(rows); ++row)
        for (lxw_col_t col = 0; col < cols; ++col) writeCell(sheet, row, col);
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[3], lxw_strerror(error));
        return 1;
    }
    return 0;
}
