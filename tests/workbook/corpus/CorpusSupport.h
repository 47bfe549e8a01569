#pragma once

// What the corpus tests of both formats share: where the corpus lies, its
// refusal classes, reading a file and a reference dump, our own dump of a
// workbook, and test names from file names.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "dump/SheetDump.h"
#include "workbook/Workbook.h"

namespace ratedesk::workbook::corpus {

inline const std::filesystem::path kCorpus = std::filesystem::path(RATEDESK_CORPUS_DIR);

// CI has the corpus and sets RATEDESK_REQUIRE_CORPUS=1: there a missing
// corpus fails the tests that need it, so a moved corpus cannot pass unseen.
inline bool corpusRequired() {
    const char* value = std::getenv("RATEDESK_REQUIRE_CORPUS");
    return value != nullptr && std::string(value) == "1";
}

}  // namespace ratedesk::workbook::corpus

// Ends the test when path is missing: skipped, or failed where the corpus is
// required. A macro: both have to return from the test itself.
#define RATEDESK_NEEDS_CORPUS(path)                                                   \
    do {                                                                              \
        if (std::filesystem::exists(path)) break;                                     \
        if (::ratedesk::workbook::corpus::corpusRequired())                           \
            FAIL() << "no corpus at " << (path) << ", and RATEDESK_REQUIRE_CORPUS=1"; \
        GTEST_SKIP() << "no corpus at " << (path);                                    \
    } while (false)

namespace ratedesk::workbook::corpus {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// refusals.tsv: file -> "encrypted", "corrupt" or "reader-limitation".
inline std::map<std::string, std::string> refusalClasses() {
    std::map<std::string, std::string> classes;
    std::ifstream in(kCorpus / "refusals.tsv");
    std::string line;
    std::getline(in, line);  // heading
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const auto tab2 = line.find('\t', tab + 1);
        classes[line.substr(0, tab)] = line.substr(tab + 1, tab2 - tab - 1);
    }
    return classes;
}

// A reference dump; nothing where there is none.
inline std::optional<nlohmann::json> loadJson(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path)) return std::nullopt;
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// The header and every sheet with its cells, in the reference dumps' shape.
inline nlohmann::json ourDump(const Workbook& book) {
    nlohmann::json out = dumpHeader(book);
    out["sheet_dumps"] = nlohmann::json::array();
    for (std::size_t i = 0; i < book.sheetCount(); ++i)
        out["sheet_dumps"].push_back(dumpSheet(book, i, true));
    return out;
}

inline std::string testName(const testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (const char c : info.param)
        name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return name;
}

}  // namespace ratedesk::workbook::corpus
