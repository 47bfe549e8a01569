// Writes a rate-change page of N changes, for timing it in a browser
// (bench/run-page.sh).
//
//   ratedesk_report_page N OUT.html
//
// The changes spread over 2,000 origins and three containers; about one in
// fifty compares a number with a text, so some rows have no amount.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "compare/RateChangeReport.h"

int main(int argc, char** argv) {
    using namespace ratedesk;
    if (argc != 3) {
        std::fprintf(stderr, "usage: ratedesk_report_page N OUT.html\n");
        return 2;
    }
    const long count = std::strtol(argv[1], nullptr, 10);
    std::mt19937 random(20210304);
    std::uniform_int_distribution<int> origin(0, 1999), rate(500, 4000), oneIn50(0, 49);
    const char* containers[] = {"20Gp", "40Gp", "40Hc"};
    std::vector<RateDifferenceEntry> changes;
    changes.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        char port[16];
        std::snprintf(port, sizeof port, "P%04d", origin(random));
        const double oldRate = rate(random);
        workbook::CellValue newRate = static_cast<double>(rate(random));
        if (oneIn50(random) == 0) newRate = std::string("ON REQUEST");
        changes.push_back({std::string(port), std::string("AUEC"), std::string(containers[i % 3]),
                           oldRate, newRate});
    }
    std::ofstream(argv[2], std::ios::binary) << rateChangeReport("old.xls", "new.xls", changes);
    return 0;
}
