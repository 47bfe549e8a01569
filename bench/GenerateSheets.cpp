// Writes the large workbooks the benchmarks read, the texts as shared strings.
//
//   ratedesk_generate_sheets ROWS COLS OUT.xlsx
//       rate-sheet-like rows of numbers and repeated texts
//   ratedesk_generate_sheets hyundai LINES EXAMPLE.xlsx OUT.xlsx
//       the example Hyundai sheet with its rate lines repeated to LINES lines
//   ratedesk_generate_sheets hapag|hsud|oocl|msc LINES OUT.xlsx
//       a sheet (for MSC a workbook) in that carrier's shape with LINES rate lines
//   ratedesk_generate_sheets ports ROWS OUT.xlsx
//       a port-code table that resolves most of their ports
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <span>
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

// An OOCL rate sheet of realistic shape: the first sheet "SB Rates" with a
// merged title, the "Origin" heading in B4, LINES rate lines whose origins
// stand in merged column B cells over groups of one to four lines,
// destination labels in C (most of them known), rates in D to F and the
// validity text in I, then remarks in column B closing the table. Some
// origins and labels stay unresolved.
int generateOocl(long lines, const char* sheetPath) {
    static constexpr std::array<const char*, 12> kOrigins = {"Shanghai",
                                                             "Ningbo",
                                                             "Shanghai/Ningbo",
                                                             "Hong Kong",
                                                             "Xiamen",
                                                             "Wenzhou",
                                                             "Qingdao, China (CN)",
                                                             "Yantian; Shekou",
                                                             "Kaohsiung",
                                                             "Busan",
                                                             "Haiphong",
                                                             "Laem Chabang/ Bangkok"};
    // The labels OOCL prints (two with full-width parentheses), and three it
    // does not.
    static constexpr std::array<const char*, 17> kDestinations = {
        "Akl, Lyt, Npr & Trg\xEF\xBC\x88"
        "CNS\xEF\xBC\x89",
        "Bne, Syd & Melb",
        "Adl & Fre",
        "Bne, Syd, Melb, Adl & Fre",
        "Akl, Lyt, Npr & Trg(CNS)",
        "Wel",
        "Napier",
        "Akl, Lyt, Npr, Wel & Trg",
        "Bne, Syd, Melb, Ade & Fre",
        "Akl, Lyt, Npr & Trg",
        "Akl, Lyt, Npr & Trg\xEF\xBC\x88"
        "NZS\xEF\xBC\x89",
        "adl",
        "Adl",
        "Fre",
        " Fre",
        "Adl ",
        "Bne, Syd & Mel"};
    static constexpr std::array<const char*, 6> kValidities = {
        "1/7/21 - 31/7/21", "1/8/21-31/8/21",          "15/9/21 - 14/10/21",
        "1/1/22 - 31/1/22", "01/07/2021 - 31/07/2021", "29/2/23 - 31/3/23"};

    lxw_workbook* book = workbook_new(sheetPath);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "SB Rates");
    worksheet_merge_range(sheet, 0, 0, 0, 8, "OOCL SOUTHBOUND RATES - ASIA TO OCEANIA (FICTIONAL)",
                          nullptr);
    worksheet_write_string(sheet, 1, 0, "All in, USD per container", nullptr);
    static constexpr std::array<const char*, 8> kHeadings = {
        "Origin", "Destination", "20GP", "40GP", "40HC", "Remarks", "T/T", "Validity"};
    const auto writeHeadings = [&](lxw_row_t row) {
        for (lxw_col_t c = 0; c < kHeadings.size(); ++c)
            worksheet_write_string(sheet, row, c + 1, kHeadings[c], nullptr);
    };
    writeHeadings(3);

    lxw_row_t row = 4;
    unsigned group = 0;
    for (long written = 0; written < lines; ++group) {
        // Now and then the heading again, as where a page of the table begins.
        if (group % 400 == 399) {
            writeHeadings(row++);
            ++written;
            continue;
        }
        const long size = std::min<long>(1 + (group * 7 + group / 5) % 4, lines - written);
        const auto first = row, last = static_cast<lxw_row_t>(row + size - 1);
        const char* origin = kOrigins[group % kOrigins.size()];
        // Some groups leave column B unmerged: their lines carry the origin
        // above them all the same.
        if (size > 1 && group % 11 != 5)
            worksheet_merge_range(sheet, first, 1, last, 1, origin, nullptr);
        else
            worksheet_write_string(sheet, first, 1, origin, nullptr);
        if (size > 1 && group % 3 == 0)  // a remark over the group: not an origin
            worksheet_merge_range(sheet, first, 6, last, 6, "via HKG", nullptr);
        const char* validity = kValidities[group % kValidities.size()];
        for (; row <= last; ++row, ++written) {
            const unsigned n = static_cast<unsigned>(written);
            worksheet_write_string(sheet, row, 2, kDestinations[n % kDestinations.size()], nullptr);
            if (n % 50 != 49)  // no 20GP rate: not a rate line
                worksheet_write_number(sheet, row, 3, 500 + n * 37 % 1500, nullptr);
            if (n % 13 == 0)
                worksheet_write_string(sheet, row, 4, "2,600", nullptr);
            else
                worksheet_write_number(sheet, row, 4, 900 + n * 53 % 2000, nullptr);
            if (n % 6 != 5) worksheet_write_number(sheet, row, 5, 950 + n * 53 % 2000, nullptr);
            worksheet_write_string(sheet, row, 7, "14 days", nullptr);
            if (n % 97 == 0)  // a date serial instead of the text
                worksheet_write_number(sheet, row, 8, 44378, nullptr);
            else
                worksheet_write_string(sheet, row, 8, validity, nullptr);
        }
    }
    // Column B filled, C and D empty: the end row, from row 17 on.
    const lxw_row_t notes = std::max<lxw_row_t>(row + 1, 16);
    worksheet_write_string(sheet, notes, 1, "Notes:", nullptr);
    worksheet_write_string(sheet, notes + 1, 1, "Rates subject to local charges at both ends.",
                           nullptr);
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) {
        std::fprintf(stderr, "cannot write %s: %s\n", sheetPath, lxw_strerror(error));
        return 1;
    }
    return 0;
}

// An MSC workbook of realistic shape: six sheets, the rate lines on the
// fourth (Asia to North Europe, columns A to Z) and the sixth (Asia to the
// Mediterranean, A to U), the fifth a decoy with a heading of its own. Each
// rate sheet has its "Port(s) of load" heading, LINES lines between them
// (two thirds on the fourth) ending at the first empty port-of-loading cell,
// and the "Effective from:" label of its default validity; the fourth has an
// upper one too, which the lower one overrides. Ports, discharge ports and
// sizes hold one or more comma-separated values, some rates and dates
// "DELETE", some ports missing from the port-code table.
int generateMsc(long lines, const char* bookPath) {
    static constexpr std::array<const char*, 11> kLoading = {
        "Busan",         "Ningbo",          "Shanghai",
        "Busan, Ningbo", "Qingdao, Xiamen", "Shanghai (CN), Ningbo",
        "Wenzhou",       "Yantian",         "Kaohsiung, Haiphong",
        "Laem Chabang",  "Shanghai (CN)"};
    static constexpr std::array<const char*, 8> kEurope = {
        "Rotterdam",           "Hamburg", "Antwerp", "Rotterdam, Hamburg", "Felixstowe", "Le Havre",
        "Rotterdam,,Hamburg,", "Gdansk"};
    static constexpr std::array<const char*, 6> kMediterranean = {
        "Genoa", "Valencia", "Piraeus", "Genoa, Valencia", "Barcelona", "Valencia (ES)"};
    static constexpr std::array<const char*, 7> kSizes = {
        "20DV", "40DV", "40HC", "20DV, 40DV, 40HC", "20DV,40DV", "20TK", "45HC,"};

    lxw_workbook* book = workbook_new(bookPath);
    for (const char* name : {"Cover", "Notes", "Surcharges"}) {
        lxw_worksheet* sheet = workbook_add_worksheet(book, name);
        worksheet_write_string(sheet, 0, 0, "FICTIONAL MSC RATES", nullptr);
        worksheet_write_string(sheet, 1, 0, name, nullptr);
    }

    struct Columns {
        lxw_col_t commodity, loading, discharge, sizes, rate, start, expiry, last;
    };
    // Writes one rate sheet's heading at headingRow and its lines below it,
    // then an empty row and the remarks; answers the row after the remarks.
    const auto rateSheet = [&](lxw_worksheet* sheet, const Columns& col, lxw_row_t headingRow,
                               long count, std::span<const char* const> discharge, unsigned salt) {
        for (lxw_col_t c = 0; c <= col.last; ++c) {
            const std::string title = "Column " + std::to_string(c + 1);
            worksheet_write_string(sheet, headingRow, c, title.c_str(), nullptr);
        }
        worksheet_write_string(sheet, headingRow, col.commodity, "Commodity", nullptr);
        worksheet_write_string(sheet, headingRow, col.loading, "Port(s) of load", nullptr);
        worksheet_write_string(sheet, headingRow, col.discharge, "Port(s) of discharge", nullptr);
        worksheet_write_string(sheet, headingRow, col.sizes, "Equipment", nullptr);
        worksheet_write_string(sheet, headingRow, col.rate, "Rate", nullptr);
        worksheet_write_string(sheet, headingRow, col.start, "Valid from", nullptr);
        worksheet_write_string(sheet, headingRow, col.expiry, "Valid to", nullptr);
        for (long i = 0; i < count; ++i) {
            const auto row = static_cast<lxw_row_t>(headingRow + 1 + i);
            const unsigned n = static_cast<unsigned>(i) + salt;
            const auto text = [&](lxw_col_t c, const char* value) {
                worksheet_write_string(sheet, row, c, value, nullptr);
            };
            const auto number = [&](lxw_col_t c, double value) {
                worksheet_write_number(sheet, row, c, value, nullptr);
            };
            for (lxw_col_t c = 0; c <= col.last; ++c)  // the columns the converter skips
                if (c != col.commodity && c != col.loading && c != col.discharge &&
                    c != col.sizes && c != col.rate && c != col.start && c != col.expiry)
                    text(c, c % 3 == 0 ? "USD" : c % 3 == 1 ? "CY/CY" : "WEEKLY");
            if (n % 10 == 0)
                number(col.commodity, 8471);
            else
                text(col.commodity, n % 15 == 1 ? "0300" : "FAK");
            text(col.loading, kLoading[n % kLoading.size()]);
            text(col.discharge, discharge[n / 2 % discharge.size()]);
            text(col.sizes, kSizes[n / 3 % kSizes.size()]);
            if (n % 23 == 22)
                text(col.rate, "DELETE");
            else if (n % 17 == 3)
                text(col.rate, "1,200");
            else
                number(col.rate, 600 + n * 41 % 2400);
            // Empty or "DELETE" dates fall back to the sheet's defaults.
            if (n % 19 == 7) {
                text(col.start, "DELETE");
                text(col.expiry, "DELETE");
            } else if (n % 5 != 4) {
                number(col.start, 45383 + n % 4 * 15);
                number(col.expiry, 45412 + n % 4 * 15);
            } else {
                number(col.expiry, 45412);
            }
        }
        const auto remarks = static_cast<lxw_row_t>(headingRow + 1 + count + 1);
        worksheet_write_string(sheet, remarks, 0, "Subject to surcharges", nullptr);
        return static_cast<lxw_row_t>(remarks + 1);
    };

    const long onFourth = lines - lines / 3;
    lxw_worksheet* fourth = workbook_add_worksheet(book, "Asia-Europe");
    worksheet_write_string(fourth, 0, 0, "FICTIONAL MSC RATES - ASIA TO NORTH EUROPE", nullptr);
    worksheet_write_string(fourth, 1, 1, "Effective from:", nullptr);
    worksheet_write_number(fourth, 1, 3, 45292, nullptr);
    worksheet_write_number(fourth, 2, 3, 45322, nullptr);
    const lxw_row_t below =
        rateSheet(fourth, {0, 6, 10, 13, 15, 24, 25, 25}, 4, onFourth, kEurope, 0);
    worksheet_write_string(fourth, below + 1, 1, "Effective from:", nullptr);
    worksheet_write_number(fourth, below + 1, 3, 45383, nullptr);
    worksheet_write_number(fourth, below + 2, 3, 45412, nullptr);

    lxw_worksheet* decoy = workbook_add_worksheet(book, "Decoy");
    worksheet_write_string(decoy, 0, 0, "Effective from:", nullptr);
    worksheet_write_number(decoy, 0, 2, 1, nullptr);
    worksheet_write_number(decoy, 1, 2, 2, nullptr);
    rateSheet(decoy, {0, 5, 7, 10, 11, 19, 20, 20}, 2, 20, kMediterranean, 5);

    lxw_worksheet* sixth = workbook_add_worksheet(book, "Asia-Med");
    worksheet_write_string(sixth, 0, 0, "Effective from:", nullptr);
    worksheet_write_number(sixth, 0, 2, 45413, nullptr);
    worksheet_write_number(sixth, 1, 2, 45443, nullptr);
    rateSheet(sixth, {0, 5, 7, 10, 11, 19, 20, 20}, 2, lines / 3, kMediterranean, 1);

    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) {
        std::fprintf(stderr, "cannot write %s: %s\n", bookPath, lxw_strerror(error));
        return 1;
    }
    return 0;
}

// A port-code table of ROWS rows: a heading, then codes in column A and
// names in column E: "name, country" as HAPAG, HSUD and MSC look them up
// (by the text before the first comma), and whole upper-case names as OOCL
// does. The ports the generated sheets name are spread through it (so the
// names find them at every depth); Wenzhou, Timaru, Bangkok, Le Havre, Gdansk
// and Piraeus are left out, so some ports stay unresolved.
int generatePortCodes(long rows, const char* path) {
    static constexpr std::array<std::pair<const char*, const char*>, 33> kKnown = {{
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
        {"NLRTM", "Rotterdam, Netherlands"},
        {"DEHAM", "Hamburg, Germany"},
        {"BEANR", "Antwerp, Belgium"},
        {"GBFXT", "Felixstowe, United Kingdom"},
        {"ITGOA", "Genoa, Italy"},
        {"ESVLC", "Valencia, Spain"},
        {"ESBCN", "Barcelona, Spain"},
        {"CNSHA", "SHANGHAI"},
        {"CNNGB", "NINGBO"},
        {"HKHKG", "HONG KONG"},
        {"CNXMN", "XIAMEN"},
        {"CNTAO", "QINGDAO, CHINA"},
        {"CNYTN", "YANTIAN"},
        {"CNSHK", "SHEKOU"},
        {"TWKHH", "KAOHSIUNG"},
        {"KRPUS", "BUSAN"},
        {"VNHPH", "HAIPHONG"},
        {"THLCH", "LAEM CHABANG"},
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
        if ((kind == "hapag" || kind == "hsud" || kind == "oocl" || kind == "msc" ||
             kind == "ports") &&
            (count < 1 || count > 1000000)) {
            std::fprintf(stderr, "LINES or ROWS from 1 to 1000000\n");
            return 2;
        }
        if (kind == "hapag") return generateHapag(count, argv[3]);
        if (kind == "hsud") return generateHsud(count, argv[3]);
        if (kind == "oocl") return generateOocl(count, argv[3]);
        if (kind == "msc") return generateMsc(count, argv[3]);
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
                     "       %s hapag|hsud|oocl|msc LINES OUT.xlsx\n"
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
