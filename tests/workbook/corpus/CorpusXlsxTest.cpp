// Differential test of the OOXML reader against the reference dumps of the
// shared corpus (xlrd 1.2 in NAME.json, openpyxl 3.0.9 in NAME.openpyxl.json).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "CorpusSupport.h"
#include "dump/SheetDump.h"
#include "workbook/CellRef.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"
#include "workbook/xlsx/XlsxReader.h"

namespace ratedesk::workbook::corpus {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

enum class Reader { Xlrd, Openpyxl };

// Where our answer differs from one reference on purpose. An empty cell list
// allows any difference against that reader (the whole file is ruled by the
// reason); otherwise only the listed places ("Sheet!A1", "sheets",
// "date_system", "Sheet!dims", "Sheet!merged") may differ.
struct Exception {
    const char* file;
    Reader reader;
    std::vector<std::string> places;
    const char* reason;
};

const std::vector<Exception>& exceptions() {
    static const std::vector<Exception> table = {
        // Chart, macro and dialog sheets are tabs of the workbook: we list them
        // as empty sheets, as openpyxl does; xlrd drops them.
        {"calamine__any_sheets.xlsx", Reader::Xlrd, {"sheets"}, "chart sheet listed"},
        {"calamine__issue438.xlsx", Reader::Xlrd, {"sheets"}, "chart sheet listed"},
        {"poi__WithChartSheet.xlsx", Reader::Xlrd, {"sheets"}, "chart sheet listed"},
        {"poi__chart_sheet.xlsx", Reader::Xlrd, {"sheets"}, "chart sheet listed"},
        {"tealeg__testchartsheet.xlsx", Reader::Xlrd, {"sheets"}, "chart sheet listed"},
        {"sheetjs__BlankSheetTypes.xlsm",
         Reader::Xlrd,
         {"sheets"},
         "chart, macro and dialog sheets listed"},
        // _xHHHH_ escapes are decoded, as Excel and xlrd do; openpyxl 3.0.9
        // leaves them literal.
        {"calamine__has_x000D_.xlsx", Reader::Openpyxl, {"Sheet1!A1"}, "_xHHHH_ decoded"},
        {"calamine__has_x000D_inline.xlsx", Reader::Openpyxl, {"Sheet1!A1"}, "_xHHHH_ decoded"},
        {"sheetjs__crlf_crlf.xlsx", Reader::Openpyxl, {"Sheet1!B2"}, "_xHHHH_ decoded"},
        {"sheetjs__formula_stress_test.xlsx", Reader::Openpyxl, {"Text!C38"}, "_xHHHH_ decoded"},
        {"xlrd__reveng1.xlsx", Reader::Openpyxl, {}, "_xHHHH_ decoded (61 cells)"},
        // Text is kept as stored, as Excel and openpyxl do; xlrd strips
        // whitespace from <t> without xml:space="preserve".
        {"calamine__whitespace_trim.xlsx", Reader::Xlrd, {}, "whitespace kept"},
        {"calamine__issue_174.xlsx", Reader::Xlrd, {}, "whitespace kept"},
        {"calamine__encoded_entities.xlsx", Reader::Xlrd, {}, "whitespace kept"},
        // <c t="e"/> without a value: xlrd invents "#N/A"; we create no cell, as
        // for every <c> without a value (the cells only carry a style).
        {"xlrd__elin.xlsx", Reader::Xlrd, {}, "value-less error cells"},
        {"xlrd__err_cell_empty.xlsx", Reader::Xlrd, {}, "value-less error cells"},
        // t="d" dates: Excel writes them from the plain 1899-12-30 epoch (column A
        // of these files holds the same serials as numbers, which
        // IsoDatesEqualTheirSerials checks). openpyxl shifts dates before March
        // 1900 by the phantom 29 February and truncates to the millisecond (up to
        // 1.2e-8 days, beyond the rounding tolerance).
        {"xlrd__strict_date_1900.xlsx",
         Reader::Openpyxl,
         {"Sheet1!B5", "Sheet1!B11", "Sheet1!B12", "Sheet1!B13", "Sheet1!B14", "Sheet1!B15",
          "Sheet1!B16", "Sheet1!B18"},
         "ISO dates from the plain epoch, full precision"},
        {"xlrd__strict_date_1904.xlsx",
         Reader::Openpyxl,
         {"Sheet1!B5", "Sheet1!B12", "Sheet1!B14", "Sheet1!B15", "Sheet1!B16", "Sheet1!B18"},
         "ISO dates at full precision"},
    };
    return table;
}

// Files whose reading we decide here instead of by the dumps.
enum class Expect { Read, Reject, ReadOrReject };
struct Verdict {
    const char* file;
    Expect expect;
    const char* reason;
};

const std::vector<Verdict>& verdicts() {
    static const std::vector<Verdict> table = {
        // Two members named xl/worksheets/sheet1.xml: which one is the part is
        // undefined (xlrd and openpyxl each pick another), so the file is refused.
        {"poi__duplicate-filename.xlsx", Expect::Reject, "duplicate zip member"},
        // _rels/.rels is the text "CORRUPTED": both readers find the workbook by
        // its usual name; a package whose root relationships are not XML is
        // damaged, and guessing past that could read the wrong part.
        {"poi__xlsx-corrupted.xlsx", Expect::Reject, "root relationships are not XML"},
        // The workbook lists a sheet whose part is missing; openpyxl shows it
        // empty, which would hide lost data.
        {"tealeg__badfile_noWorksheets.xlsx", Expect::Reject, "sheet part missing"},
    };
    return table;
}

bool isZip(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    in.read(head, 4);
    return in.gcount() == 4 && head[0] == 'P' && head[1] == 'K' &&
           ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6));
}

std::vector<std::string> zipFilesWithReferences() {
    std::vector<std::string> names;
    if (!fs::is_directory(kCorpus / "files")) return names;
    for (const auto& entry : fs::directory_iterator(kCorpus / "files")) {
        const std::string name = entry.path().filename().string();
        if (!isZip(entry.path())) continue;
        const fs::path ref = kCorpus / "ref";
        const bool hasRef = fs::exists(ref / (name + ".json")) ||
                            fs::exists(ref / (name + ".openpyxl.json")) ||
                            fs::exists(ref / (name + ".error.txt"));
        if (hasRef) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string show(const json& value) { return value.dump(); }

bool sameValue(const json& ours, const json& theirs, double tolerance) {
    if (ours.is_string() || theirs.is_string()) return ours == theirs;
    if (!ours.is_number() || !theirs.is_number()) return false;
    const double a = ours.get<double>();
    const double b = theirs.get<double>();
    return a == b || std::fabs(a - b) <= tolerance;
}

// The merged ranges stretch xlrd's row and column counts for .xlsx.
std::pair<std::size_t, std::size_t> stretchedByMerges(const json& sheet) {
    std::size_t rows = sheet["rows"].get<std::size_t>();
    std::size_t cols = sheet["cols"].get<std::size_t>();
    for (const auto& range : sheet["merged"]) {
        const std::string text = range.get<std::string>();
        const auto colon = text.find(':');
        const auto last = parseCellName(colon == std::string::npos ? text : text.substr(colon + 1));
        if (!last) continue;
        rows = std::max(rows, last->row + 1);
        cols = std::max(cols, last->col + 1);
    }
    return {rows, cols};
}

// Every place where our dump differs from a reference.
std::vector<std::string> differences(const json& ours, const json& theirs, Reader reader) {
    std::vector<std::string> out;
    if (ours["sheets"] != theirs["sheets"]) {
        out.push_back("sheets: ours " + show(ours["sheets"]) + ", theirs " +
                      show(theirs["sheets"]));
        return out;
    }
    if (ours["date_system"] != theirs["date_system"]) out.push_back("date_system");
    const double tolerance = reader == Reader::Openpyxl ? 6e-9 : 0.0;
    const auto& ourSheets = ours["sheet_dumps"];
    const auto& theirSheets = theirs["sheet_dumps"];
    for (std::size_t i = 0; i < ourSheets.size() && i < theirSheets.size(); ++i) {
        const json& a = ourSheets[i];
        const json& b = theirSheets[i];
        const std::string name = a["name"].get<std::string>();
        std::size_t rows = a["rows"].get<std::size_t>();
        std::size_t cols = a["cols"].get<std::size_t>();
        if (reader == Reader::Xlrd) std::tie(rows, cols) = stretchedByMerges(a);
        if (rows != b["rows"].get<std::size_t>() || cols != b["cols"].get<std::size_t>())
            out.push_back(name + "!dims: ours " + std::to_string(rows) + "x" +
                          std::to_string(cols) + ", theirs " + show(b["rows"]) + "x" +
                          show(b["cols"]));
        if (reader == Reader::Openpyxl && b.contains("merged") && a["merged"] != b["merged"])
            out.push_back(name + "!merged: ours " + show(a["merged"]) + ", theirs " +
                          show(b["merged"]));
        const json& ac = a["cells"];
        const json& bc = b["cells"];
        for (std::size_t r = 0; r < bc.size(); ++r) {
            for (std::size_t c = 0; c < bc[r].size(); ++c) {
                const json empty = "";
                const json& ourValue = r < ac.size() && c < ac[r].size() ? ac[r][c] : empty;
                if (!sameValue(ourValue, bc[r][c], tolerance))
                    out.push_back(name + "!" + cellName(r, c) + ": ours " + show(ourValue) +
                                  ", theirs " + show(bc[r][c]));
            }
        }
        for (std::size_t r = 0; r < ac.size(); ++r)
            for (std::size_t c = 0; c < ac[r].size(); ++c) {
                const bool inTheirs = r < bc.size() && c < bc[r].size();
                if (!inTheirs && ac[r][c] != "")
                    out.push_back(name + "!" + cellName(r, c) + ": ours " + show(ac[r][c]) +
                                  ", theirs none");
            }
    }
    return out;
}

// Drops the differences an exception allows.
std::vector<std::string> unexplained(const std::string& file, Reader reader,
                                     std::vector<std::string> found) {
    for (const Exception& e : exceptions()) {
        if (file != e.file || reader != e.reader) continue;
        if (e.places.empty()) return {};
        std::erase_if(found, [&](const std::string& d) {
            return std::any_of(e.places.begin(), e.places.end(), [&](const std::string& place) {
                return d.starts_with(place + ":");
            });
        });
    }
    return found;
}

class CorpusXlsx : public testing::TestWithParam<std::string> {};

TEST_P(CorpusXlsx, MatchesReferences) {
    const std::string file = GetParam();
    const fs::path ref = kCorpus / "ref";
    const std::string bytes = readFile(kCorpus / "files" / file);

    std::optional<Workbook> book;
    std::string error;
    try {
        book = openWorkbookFromMemory(bytes);
    } catch (const WorkbookError& e) {
        error = e.what();
    }

    for (const Verdict& v : verdicts()) {
        if (file != v.file) continue;
        if (v.expect == Expect::Reject) {
            EXPECT_FALSE(book) << v.reason;
        } else if (v.expect == Expect::Read) {
            EXPECT_TRUE(book) << v.reason << ": " << error;
        }
        return;
    }

    // Strict files: both readers see no sheets; the dumps of a Transitional copy
    // show the content.
    auto xlrd = loadJson(ref / (file + ".transitional.json"));
    auto openpyxl = loadJson(ref / (file + ".transitional.openpyxl.json"));
    const bool strict = xlrd || openpyxl || fs::exists(ref / (file + ".transitional.error.txt"));
    if (!strict) {
        xlrd = loadJson(ref / (file + ".json"));
        openpyxl = loadJson(ref / (file + ".openpyxl.json"));
    }

    if (!xlrd && !openpyxl) {
        const auto classes = refusalClasses();
        const auto it = classes.find(file);
        ASSERT_NE(it, classes.end()) << "no reference and no refusal class";
        if (it->second == "corrupt" || it->second == "encrypted") {
            EXPECT_FALSE(book) << "refused by both readers as " << it->second;
            if (it->second == "encrypted") {
                EXPECT_NE(error.find("encrypted"), std::string::npos) << error;
            }
        }
        // reader-limitation: reading and a clean refusal both pass.
        return;
    }
    ASSERT_TRUE(book) << error;
    const json ours = ourDump(*book);
    if (xlrd) {
        const auto diff = unexplained(file, Reader::Xlrd, differences(ours, *xlrd, Reader::Xlrd));
        EXPECT_TRUE(diff.empty()) << "against xlrd:\n" << testing::PrintToString(diff);
    }
    if (openpyxl) {
        const auto diff =
            unexplained(file, Reader::Openpyxl, differences(ours, *openpyxl, Reader::Openpyxl));
        EXPECT_TRUE(diff.empty()) << "against openpyxl:\n" << testing::PrintToString(diff);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CorpusXlsx, testing::ValuesIn(zipFilesWithReferences()), testName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusXlsx);

// Every zip package we have, read with the sheet scanner and with expat
// alone: the same workbook, or the same error. And the scanner reads the
// sheets of real files itself, rather than handing them all to expat.
const std::vector<std::pair<std::string, fs::path>>& folders() {
    static const std::vector<std::pair<std::string, fs::path>> table = {
        {"files", kCorpus / "files"},
        {"broken", kCorpus / "broken"},
        {"fixtures", fs::path(RATEDESK_FIXTURES_DIR) / "xlsx"},
        {"fuzz", fs::path(RATEDESK_SOURCE_DIR) / "fuzz" / "corpus" / "xlsx"},
    };
    return table;
}

// "folder/name" of every zip package.
std::vector<std::string> packages() {
    std::vector<std::string> names;
    for (const auto& [label, dir] : folders()) {
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file() && isZip(entry.path()))
                names.push_back(label + "/" + entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

fs::path pathOf(const std::string& name) {
    const std::size_t slash = name.find('/');
    for (const auto& [label, dir] : folders())
        if (label == name.substr(0, slash)) return dir / name.substr(slash + 1);
    return name;
}

// A sheet's dump; the cells only where the range is small enough to list
// (the sparse ones at the grid's last cell compare by their store size and
// that cell).
json dump(const Workbook& book) {
    json out = dumpHeader(book);
    for (std::size_t i = 0; i < book.sheetCount(); ++i) {
        const Sheet& sheet = book.sheet(i);
        const bool small = sheet.rows() * sheet.cols() <= 4'000'000;
        json one = dumpSheet(book, i, small);
        if (!small) {
            one["store"] = sheet.storeBytes();
            const CellValue last = sheet.cell(sheet.rows() - 1, sheet.cols() - 1);
            one["last"] =
                isNumber(last) ? json(std::get<double>(last)) : json(std::get<std::string>(last));
        }
        out["sheet_dumps"].push_back(std::move(one));
    }
    return out;
}

struct Outcome {
    std::optional<json> book;
    std::string errorType;
    std::string error;
};

Outcome read(const std::string& bytes, const xlsx::XlsxReadOptions& options) {
    Outcome outcome;
    try {
        outcome.book = dump(xlsx::readXlsx(bytes, options));
    } catch (const WorkbookError& e) {
        outcome.errorType = typeid(e).name();
        outcome.error = e.what();
    }
    return outcome;
}

// Packages the scanner may hand to expat although expat reads them.
const std::set<std::string> kLeftToExpat = {
    "fixtures/utf16_sheet.xlsx",    // UTF-16
    "broken/xml_utf16_sheet.xlsx",  // UTF-16
};

class ScannerAgainstExpat : public testing::TestWithParam<std::string> {};

TEST_P(ScannerAgainstExpat, SameWorkbookOrSameError) {
    const std::string bytes = readFile(pathOf(GetParam()));
    xlsx::XlsxReadOptions scanner;
    xlsx::XlsxReadOptions::Counts counts;
    scanner.counts = &counts;
    xlsx::XlsxReadOptions expatOnly;
    expatOnly.sheetScanner = false;
    const Outcome scanned = read(bytes, scanner);
    const Outcome expat = read(bytes, expatOnly);
    EXPECT_EQ(scanned.errorType, expat.errorType) << scanned.error << " / " << expat.error;
    EXPECT_EQ(scanned.error, expat.error);
    ASSERT_EQ(scanned.book.has_value(), expat.book.has_value());
    if (scanned.book) {
        EXPECT_EQ(*scanned.book, *expat.book);
        if (!kLeftToExpat.contains(GetParam())) {
            EXPECT_EQ(counts.gaveUp, 0u) << "the scanner handed a readable sheet to expat";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Packages, ScannerAgainstExpat, testing::ValuesIn(packages()), testName);

// Column A holds serials as numbers, column B the same serials as t="d" ISO
// texts, as Excel wrote them.
TEST(CorpusXlsxStrictDates, IsoDatesEqualTheirSerials) {
    for (const char* file : {"xlrd__strict_date_1900.xlsx", "xlrd__strict_date_1904.xlsx"}) {
        const fs::path path = kCorpus / "files" / file;
        RATEDESK_NEEDS_CORPUS(path);
        const Workbook book = openWorkbook(path);
        const Sheet& sheet = book.sheet(0);
        ASSERT_EQ(sheet.rows(), 19u) << file;
        for (std::size_t r = 0; r < sheet.rows(); ++r)
            EXPECT_NEAR(std::get<double>(sheet.cell(r, 1)), std::get<double>(sheet.cell(r, 0)),
                        1e-9)
                << file << " row " << r + 1;
    }
}

TEST(CorpusXlsxFolder, IsPresent) {
    RATEDESK_NEEDS_CORPUS(kCorpus / "files");
    EXPECT_FALSE(zipFilesWithReferences().empty());
}

}  // namespace
}  // namespace ratedesk::workbook::corpus
