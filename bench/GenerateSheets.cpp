// Writes the large workbooks the benchmarks read, the texts as shared strings.
//
//   ratedesk_generate_sheets ROWS COLS OUT.xlsx
//       rate-sheet-like rows of numbers and repeated texts
//   ratedesk_generate_sheets hyundai LINES EXAMPLE.xlsx OUT.xlsx
//       the example Hyundai sheet with its rate lines repeated to LINES lines
//   ratedesk_generate_sheets hapag|hsud LINES OUT.xlsx
//       a sheet in that carrier's shape with LINES rate lines
//   ratedesk_generate_sheets ports ROWS OUT.xlsx
//       a port-code table that resolves most of their ports
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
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

// A HAPAG quotation of realistic shape: 45 columns (A to AS), a heading row
// holding "Area From", LINES rate lines whose ports of loading are codes or,
// on every fourth line, "N/A" with one to three places named in column I.
int generateHapag(long lines, const char* sheetPath) {
    static constexpr std::array<const char*, 45> kHeadings = {
        "Area From",    "Area To",      "Country From",
        "Country To",   "Service",      "Routing",
        "Transit days", "Region",       "Place of Receipt",
        "POL",          "POL Terminal", "Via",
        "POD",          "POD Terminal", "Place of Delivery",
        "Tariff",       "Cargo",        "SOC",
        "DG",           "Commodity",    "Commodity text",
        "Currency",     "Remark",       "20GP",
        "40GP",         "40HC",         "20RE",
        "40RE",         "45HC",         "BAF",
        "CAF",          "PSS",          "LSS",
        "EBS",          "40GP/40HC",    "THC",
        "DOC",          "ISPS",         "Free time",
        "Rate basis",   "Contract",     "Amendment",
        "Note",         "Valid from",   "Valid to"};
    static constexpr std::array<const char*, 12> kCodes = {"CNSHA", "CNNGB", "CNTAO", "CNXMN",
                                                           "CNYTN", "KRPUS", "TWKHH", "HKHKG",
                                                           "SGSIN", "VNSGN", "THLCH", "MYPKG"};
    static constexpr std::array<const char*, 8> kDischarge = {"AUMEL", "AUSYD", "AUBNE", "AUFRE",
                                                              "AUADL", "NZAKL", "NZTRG", "AUTSV"};
    // Names of places as column I writes them: cut at "(" or ",", and one
    // the table does not know.
    static constexpr std::array<const char*, 10> kPlaces = {
        "Busan (KR)",   "Ningbo, Zhejiang", "Shanghai (CN)", "Qingdao",      "Xiamen, Fujian",
        "Yantian (CN)", "Kaohsiung",        "Haiphong (VN)", "Laem Chabang", "Wenzhou (CN)"};

    lxw_workbook* book = workbook_new(sheetPath);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Quotation");
    worksheet_write_string(sheet, 0, 0, "FICTIONAL HAPAG RATES - ASIA TO OCEANIA", nullptr);
    worksheet_write_string(sheet, 1, 0, "Quotation", nullptr);
    worksheet_write_string(sheet, 1, 1, "Q-2024-0042", nullptr);
    constexpr lxw_row_t kHeading = 3;
    for (lxw_col_t c = 0; c < kHeadings.size(); ++c)
        worksheet_write_string(sheet, kHeading, c, kHeadings[c], nullptr);
    for (long i = 0; i < lines; ++i) {
        const auto row = static_cast<lxw_row_t>(kHeading + 1 + i);
        const unsigned n = static_cast<unsigned>(i);
        const auto text = [&](lxw_col_t c, const std::string& value) {
            worksheet_write_string(sheet, row, c, value.c_str(), nullptr);
        };
        const auto number = [&](lxw_col_t c, double value) {
            worksheet_write_number(sheet, row, c, value, nullptr);
        };
        text(0, "ASIA");
        text(1, "OCEANIA");
        text(2, n % 3 == 0 ? "KR" : "CN");
        text(3, "AU");
        text(4, n % 2 == 0 ? "AAX" : "NEAX");
        text(5, n % 5 == 0 ? "VIA SGSIN" : "DIRECT");
        number(6, 14 + n % 12);
        text(7, "FAR EAST");
        if (n % 4 == 0) {
            std::string places = kPlaces[n % kPlaces.size()];
            for (unsigned extra = 0; extra < n / 4 % 3; ++extra)
                places += std::string("; ") + kPlaces[(n / 4 + extra * 3) % kPlaces.size()];
            text(8, places);
            text(9, "N/A");
        } else {
            text(8, "");
            text(9, kCodes[n % kCodes.size()]);
        }
        text(10, "T" + std::to_string(n % 4 + 1));
        text(12, kDischarge[n % kDischarge.size()]);
        text(13, "MAIN");
        text(15, "T-" + std::to_string(100 + n % 40));
        text(16, "GENERAL");
        text(17, "N");
        text(18, "N");
        if (n % 9 == 0)
            number(19, 8471);
        else
            text(19, "FAK");
        text(20, "FREIGHT ALL KINDS");
        text(21, "USD");
        if (n % 7 == 0) text(22, "SUBJECT TO GRI");
        number(23, 900 + n * 37 % 800);
        number(24, 1600 + n * 53 % 1200);
        number(25, 1700 + n * 53 % 1200);
        if (n % 5 == 0) {
            number(26, 2400 + n % 500);
            number(27, 3900 + n % 700);
        }
        if (n % 3 == 0) number(28, 2100 + n % 900);
        for (lxw_col_t c = 29; c <= 33; ++c) number(c, 25 + (n + c) % 150);
        if (n % 10 == 0) number(34, 1750 + n % 300);
        number(35, 180);
        number(36, 55);
        number(37, 12.5);
        text(38, "14 DAYS");
        text(39, "PER CONTAINER");
        text(40, "HLCU-AU-2024");
        number(41, n % 6);
        if (n % 11 == 0) text(42, "ROLLABLE");
        number(43, 45383 + n % 3 * 15);
        number(44, 45412 + n % 3 * 15);
    }
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) {
        std::fprintf(stderr, "cannot write %s: %s\n", sheetPath, lxw_strerror(error));
        return 1;
    }

    return 0;
}

// An HSUD rate sheet of realistic shape: a title block with the agreement
// dates, a heading row holding "POL" over 40 titled columns (A to AN), and
// LINES rate lines whose POL and POD texts name one or two ports each, a few
// of them missing from the port-code table.
int generateHsud(long lines, const char* sheetPath) {
    static constexpr std::array<const char*, 40> kTitles = {
        "Agreement",   "Amd.",      "Eff. Date",    "Exp. Date",    "Trade",        "Origin",
        "Origin Ctry", "POL",       "POL Terminal", "Via POL",      "Destination",  "Dest. Ctry",
        "POD",         "Via POD",   "Routing",      "Service",      "Mode",         "Size",
        "Type",        "Commodity", "Cargo Nature", "Weight Limit", "Transit Time", "Frequency",
        "Remarks",     "Free Time", "Curr.",        "Basis",        "Rate Type",    "Ocean Freight",
        "Curr.",       "BAF",       "Curr.",        "LSS",          "Curr.",        "ECA",
        "Curr.",       "ISPS",      "Curr.",        "PAN"};
    static constexpr std::array<const char*, 7> kLoading = {
        "Shanghai", "Ningbo", "CN: Shanghai, Ningbo", "Busan", "Qingdao, Xiamen",
        "Xiamen",   "Wenzhou"};
    static constexpr std::array<const char*, 7> kDischarge = {
        "Sydney, Melbourne (AU)", "Sydney (AU)",
        "Brisbane (AU)",          "Fremantle, Adelaide (AU)",
        "Auckland (NZ)",          "Melbourne, Timaru (NZ)",
        "Melbourne (AU)"};
    static constexpr std::array<const char*, 4> kTypes = {"GP", "HC", "RF", "RH"};
    static constexpr std::array<const char*, 4> kCommodities = {"GENERAL", "NOR", "DG", "REEFER"};

    lxw_workbook* book = workbook_new(sheetPath);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Rates");
    worksheet_write_string(sheet, 0, 0, "FICTIONAL HSUD RATE AGREEMENT", nullptr);
    worksheet_write_string(sheet, 1, 0, "Agr. Eff. Date", nullptr);
    worksheet_write_number(sheet, 1, 1, 45383, nullptr);
    worksheet_write_string(sheet, 2, 0, "Agr. Exp. Date", nullptr);
    worksheet_write_number(sheet, 2, 1, 45473, nullptr);
    constexpr lxw_row_t kHeading = 4;
    for (lxw_col_t c = 0; c < kTitles.size(); ++c)
        worksheet_write_string(sheet, kHeading, c, kTitles[c], nullptr);
    for (long i = 0; i < lines; ++i) {
        const auto row = static_cast<lxw_row_t>(kHeading + 1 + i);
        const unsigned n = static_cast<unsigned>(i);
        const auto text = [&](lxw_col_t c, const std::string& value) {
            worksheet_write_string(sheet, row, c, value.c_str(), nullptr);
        };
        const auto rate = [&](unsigned value) {
            return std::to_string(value / 1000) + "," + std::to_string(100 + value % 900) + ".00";
        };
        text(0, "HSUD-AU-2024");
        worksheet_write_number(sheet, row, 1, n % 4, nullptr);
        worksheet_write_number(sheet, row, 2, 45383, nullptr);
        worksheet_write_number(sheet, row, 3, 45473, nullptr);
        text(4, "ASIA-OCEANIA");
        text(5, "CHINA");
        text(6, "CN");
        text(7, kLoading[n % kLoading.size()]);
        text(8, "ANY");
        text(10, "AUSTRALIA");
        text(11, "AU");
        text(12, kDischarge[n / 3 % kDischarge.size()]);
        text(14, n % 5 == 0 ? "VIA SGSIN" : "DIRECT");
        text(15, "AAX");
        text(16, "CY/CY");
        worksheet_write_number(sheet, row, 17, n % 2 == 0 ? 20 : 40, nullptr);
        text(18, kTypes[n % kTypes.size()]);
        text(19, kCommodities[n / 2 % kCommodities.size()]);
        text(20, "FAK");
        text(21, "28 T");
        worksheet_write_number(sheet, row, 22, 14 + n % 12, nullptr);
        text(23, "WEEKLY");
        if (n % 7 == 0) text(24, "SUBJECT TO GRI");
        text(25, "14 DAYS");
        for (lxw_col_t c = 26; c <= 38; c += 2) text(c, "USD");
        text(27, "PER BOX");
        text(28, "FAK");
        text(29, rate(1200 + n * 37 % 2800));
        text(31, rate(1000 + n % 400));
        text(33, rate(1000 + n % 90));
        text(35, rate(1000 + n % 60));
        text(37, rate(1012));
        text(39, rate(1000 + n % 25));
    }
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) {
        std::fprintf(stderr, "cannot write %s: %s\n", sheetPath, lxw_strerror(error));
        return 1;
    }
    return 0;
}

// A port-code table of ROWS rows: a heading, then codes in column A and
// "name, country" in column E. The ports the generated sheets name are
// spread through it (so the first-comma names find them at every depth);
// Wenzhou and Timaru are left out, so some ports stay unresolved.
int generatePortCodes(long rows, const char* path) {
    static constexpr std::array<std::pair<const char*, const char*>, 15> kKnown = {{
        {"KRPUS", "Busan, Korea"},
        {"CNNGB", "Ningbo, Zhejiang, China"},
        {"CNSHA", "Shanghai, China"},
        {"CNTAO", "Qingdao, Shandong, China"},
        {"CNXMN", "Xiamen, Fujian, China"},
        {"CNYTN", "Yantian, Guangdong, China"},
        {"TWKHH", "Kaohsiung, Taiwan"},
        {"VNHPH", "Haiphong, Vietnam"},
        {"THLCH", "Laem Chabang, Thailand"},
        {"AUSYD", "Sydney, New South Wales"},
        {"AUMEL", "Melbourne, Victoria"},
        {"AUBNE", "Brisbane, Queensland"},
        {"AUFRE", "Fremantle, Western Australia"},
        {"AUADL", "Adelaide, South Australia"},
        {"NZAKL", "Auckland, New Zealand"},
    }};
    lxw_workbook* book = workbook_new(path);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Ports");
    worksheet_write_string(sheet, 0, 0, "Code", nullptr);
    worksheet_write_string(sheet, 0, 1, "Country", nullptr);
    worksheet_write_string(sheet, 0, 4, "Port Name", nullptr);
    const long spacing = std::max(1L, (rows - 1) / static_cast<long>(kKnown.size()));
    for (long r = 1; r < rows; ++r) {
        const auto row = static_cast<lxw_row_t>(r);
        const auto known = static_cast<std::size_t>((r - 1) / spacing);
        if ((r - 1) % spacing == spacing / 2 && known < kKnown.size()) {
            worksheet_write_string(sheet, row, 0, kKnown[known].first, nullptr);
            worksheet_write_string(sheet, row, 4, kKnown[known].second, nullptr);
        } else {
            char code[32];
            std::snprintf(code, sizeof code, "XX%05ld", r);
            const std::string name =
                "PORT " + std::to_string(r) + ", COUNTRY " + std::to_string(r % 97);
            worksheet_write_string(sheet, row, 0, code, nullptr);
            worksheet_write_string(sheet, row, 4, name.c_str(), nullptr);
        }
        worksheet_write_string(sheet, row, 1, "ZZ", nullptr);
    }
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) {
        std::fprintf(stderr, "cannot write %s: %s\n", path, lxw_strerror(error));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4) {
        const std::string_view kind = argv[1];
        const long count = std::strtol(argv[2], nullptr, 10);
        if ((kind == "hapag" || kind == "hsud" || kind == "ports") &&
            (count < 1 || count > 1000000)) {
            std::fprintf(stderr, "LINES or ROWS from 1 to 1000000\n");
            return 2;
        }
        if (kind == "hapag") return generateHapag(count, argv[3]);
        if (kind == "hsud") return generateHsud(count, argv[3]);
        if (kind == "ports") return generatePortCodes(count, argv[3]);
    }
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
                     "       %s hyundai LINES EXAMPLE.xlsx OUT.xlsx\n"
                     "       %s hapag|hsud LINES OUT.xlsx\n"
                     "       %s ports ROWS OUT.xlsx\n",
                     argv[0], argv[0], argv[0], argv[0]);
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
