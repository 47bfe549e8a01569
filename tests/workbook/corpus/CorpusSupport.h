#pragma once

// What the corpus tests of both formats share: where the corpus lies, its
// refusal classes, reading a file whole, and test names from file names.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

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

inline std::string testName(const testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (const char c : info.param)
        name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return name;
}

}  // namespace ratedesk::workbook::corpus
