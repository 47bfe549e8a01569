// What recognition costs a batch: each sheet of a folder opened and
// recognised, one after another on one core, timed apart. A batch reads every
// sheet once and hands that workbook to its converter, so the read is the
// conversion's and only the marks are recognition's share.
//
//   ratedesk_recognition_bench FOLDER
// prints one JSON line: sheets, seconds reading, seconds recognising, and
// how many sheets each carrier (or none) took.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "carriers/CarrierRecognition.h"
#include "workbook/Workbook.h"

int main(int argc, char** argv) {
    using namespace ratedesk;
    using Clock = std::chrono::steady_clock;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    double reading = 0;
    double recognising = 0;
    std::size_t sheets = 0;
    std::map<std::string, int> taken;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        if (!entry.is_regular_file() || hasOwnOutputName(entry.path().filename().string()))
            continue;
        ++sheets;
        const auto start = Clock::now();
        std::optional<workbook::Workbook> book;
        try {
            book = workbook::openWorkbook(entry.path());
        } catch (const std::exception&) {
            ++taken["unreadable"];
            continue;
        }
        const auto read = Clock::now();
        const Recognition answer = recognise(*book, entry.path().filename().string());
        const auto done = Clock::now();
        reading += std::chrono::duration<double>(read - start).count();
        recognising += std::chrono::duration<double>(done - read).count();
        const auto carrier = answer.carrier();
        ++taken[carrier ? std::string(carrierTitle(*carrier)) : "none"];
    }
    std::printf("{\"sheets\": %zu, \"reading_s\": %.3f, \"recognising_s\": %.3f", sheets, reading,
                recognising);
    for (const auto& [name, count] : taken) std::printf(", \"%s\": %d", name.c_str(), count);
    std::printf("}\n");
    return 0;
}
