// Differential test of the .xls reader against the xlrd 1.2 dumps of the
// shared corpus (ref/NAME.json), its refusals (ref/NAME.error.txt with
// refusals.tsv) and its merged ranges (ref/NAME.xlrd-merged.json).
// Every .xls-format file is found by content: a compound-file signature or a
// bare BIFF BOF record; files named .xls that are neither must be refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CorpusSupport.h"
#include "dump/SheetDump.h"
#include "workbook/CellRef.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"

namespace ratedesk::workbook::corpus {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Where our answer differs from xlrd's on purpose. "places" lists what may
// differ: "sheets", "date_system", "Sheet!dims", "Sheet!merged", "Sheet!A1";
// an empty list lets the whole file differ.
struct Exception {
    const char* file;
    std::vector<std::string> places;
    const char* reason;
};

const std::vector<Exception>& exceptions() {
    static const std::vector<Exception> table = {};
    return table;
}

// Files xlrd refuses as corrupt that we read, because the bytes we need are
// intact; rejecting them would be as good.
struct ReadDespiteRefusal {
    const char* file;
    const char* reason;
};

const std::vector<ReadDespiteRefusal>& readDespiteRefusal() {
    static const std::vector<ReadDespiteRefusal> table = {
        {"poi__45290.xls",
         "the Workbook chain runs one sector past the stream's size, into the directory "
         "sector; the stream's own 43 sectors are intact and unshared (POI reads the file)"},
        {"xlrd__corrupted_error.xls",
         "the FAT links the 512-byte mini stream's only sector on into the Workbook chain; "
         "past its size the chain is never followed, so no sector is read twice"},
        {"sheetjs__phpexcel_bad_cfb_dir.xls",
         "as above: PHPExcel links the 832-byte mini stream's chain on into the Workbook "
         "chain; the sectors within each stream's size are intact (SheetJS reads it too)"},
    };
    return table;
}

bool mayBeRead(const std::string& file) {
    return std::any_of(readDespiteRefusal().begin(), readDespiteRefusal().end(),
                       [&](const ReadDespiteRefusal& entry) { return file == entry.file; });
}

const Exception* exceptionFor(const std::string& file) {
    for (const Exception& e : exceptions())
        if (file == e.file) return &e;
    return nullptr;
}

bool allowed(const Exception* exception, const std::string& place) {
    if (exception == nullptr) return false;
    if (exception->places.empty()) return true;
    return std::find(exception->places.begin(), exception->places.end(), place) !=
           exception->places.end();
}

bool isXlsContent(const std::string& head) {
    if (head.starts_with(std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) return true;
    return head.size() >= 4 && head[0] == 0x09 &&
           (head[1] == 0x00 || head[1] == 0x02 || head[1] == 0x04 || head[1] == 0x08);
}

bool isZipContent(const std::string& head) { return head.starts_with("PK"); }

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::vector<std::string> xlsCorpusFiles() {
    std::vector<std::string> names;
    if (!fs::is_directory(kCorpus / "files")) return {"corpus_absent"};
    for (const auto& entry : fs::directory_iterator(kCorpus / "files")) {
        const std::string name = entry.path().filename().string();
        std::ifstream in(entry.path(), std::ios::binary);
        std::string head(8, '\0');
        in.read(head.data(), 8);
        head.resize(static_cast<std::size_t>(in.gcount()));
        const bool xlsName = lower(name).ends_with(".xls");
        if (isXlsContent(head) || (xlsName && !isZipContent(head))) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Merged ranges are compared against their own reference, below.
json ourDumpWithoutMerges(const Workbook& book) {
    json out = ourDump(book);
    for (json& sheet : out["sheet_dumps"]) sheet.erase("merged");
    return out;
}

// Differences between our dump and xlrd's, except the allowed ones; at most
// a few cells per sheet are named so one fault does not flood the log.
std::vector<std::string> differences(const json& ours, const json& ref,
                                     const Exception* exception) {
    std::vector<std::string> found;
    if (ours["sheets"] != ref["sheets"] && !allowed(exception, "sheets"))
        found.push_back("sheets: ours " + ours["sheets"].dump() + ", xlrd " + ref["sheets"].dump());
    if (ours["date_system"] != ref["date_system"] && !allowed(exception, "date_system"))
        found.push_back("date_system: ours " + ours["date_system"].dump() + ", xlrd " +
                        ref["date_system"].dump());
    for (const json& theirs : ref["sheet_dumps"]) {
        const std::string name = theirs["name"];
        const auto& list = ours["sheet_dumps"];
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const json& s) { return s["name"] == name; });
        if (it == list.end()) continue;  // already reported under "sheets"
        const json& mine = *it;
        if ((mine["rows"] != theirs["rows"] || mine["cols"] != theirs["cols"]) &&
            !allowed(exception, name + "!dims"))
            found.push_back(name + ": ours " + mine["rows"].dump() + "x" + mine["cols"].dump() +
                            ", xlrd " + theirs["rows"].dump() + "x" + theirs["cols"].dump());
        const std::size_t rows = std::min(mine["cells"].size(), theirs["cells"].size());
        int shown = 0;
        for (std::size_t r = 0; r < rows; ++r) {
            const json& a = mine["cells"][r];
            const json& b = theirs["cells"][r];
            for (std::size_t c = 0; c < std::min(a.size(), b.size()); ++c) {
                if (a[c] == b[c]) continue;
                const std::string place = name + "!" + cellName(r, c);
                if (allowed(exception, place)) continue;
                if (shown++ < 5)
                    found.push_back(place + ": ours " + a[c].dump() + ", xlrd " + b[c].dump());
            }
        }
        if (shown > 5)
            found.push_back(name + ": " + std::to_string(shown - 5) + " more cells differ");
    }
    return found;
}

class CorpusXls : public testing::TestWithParam<std::string> {};

TEST_P(CorpusXls, MatchesReference) {
    const std::string file = GetParam();
    if (file == "corpus_absent") RATEDESK_NEEDS_CORPUS(kCorpus / "files");
    const fs::path ref = kCorpus / "ref";
    const std::string bytes = readFile(kCorpus / "files" / file);
    const Exception* exception = exceptionFor(file);

    if (fs::exists(ref / (file + ".error.txt"))) {
        const std::string refusal = refusalClasses()[file];
        try {
            (void)openWorkbookFromMemory(bytes);
            if (!mayBeRead(file)) {
                EXPECT_EQ(refusal, "reader-limitation")
                    << file << " was read; xlrd's refusal is " << refusal;
            }
        } catch (const EncryptedWorkbook&) {
            EXPECT_NE(refusal, "corrupt") << "corrupt file reported as encrypted";
        } catch (const WorkbookError& error) {
            EXPECT_NE(refusal, "encrypted") << "encrypted file refused as: " << error.what();
        }
        return;
    }
    if (!fs::exists(ref / (file + ".json"))) {
        // Named .xls but neither a compound file nor BIFF: nobody reads it.
        EXPECT_THROW((void)openWorkbookFromMemory(bytes), WorkbookError);
        return;
    }

    Workbook book;
    try {
        book = openWorkbookFromMemory(bytes);
    } catch (const WorkbookError& error) {
        FAIL() << file << ": " << error.what();
    }
    for (const std::string& difference : differences(
             ourDumpWithoutMerges(book), loadJson(ref / (file + ".json")).value(), exception))
        ADD_FAILURE() << difference;

    // Merged ranges, as xlrd reads them with formatting_info=True.
    const fs::path mergedRef = ref / (file + ".xlrd-merged.json");
    if (!fs::exists(mergedRef)) return;
    // {"sheets": [names], "merged": [[ranges of sheet 0], ...]}
    const json merged = loadJson(mergedRef).value();
    if (merged["sheets"] != json(book.sheetNames())) return;  // reported above
    for (std::size_t i = 0; i < book.sheetCount(); ++i) {
        const std::string name = book.sheetNames()[i];
        if (allowed(exception, name + "!merged")) continue;
        const std::vector<std::string> expected = merged["merged"][i];
        EXPECT_EQ(book.mergedRanges(i), expected) << "merged ranges of " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CorpusXls, testing::ValuesIn(xlsCorpusFiles()), testName);

}  // namespace
}  // namespace ratedesk::workbook::corpus
