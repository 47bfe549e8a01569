// Speed of the rate difference finder on two Hyundai sheets of 20,000 rate
// rows each, built in memory (the readers have a benchmark of their own).
//
//   ratedesk_compare_bench [--rows N] [--origins K] [--repeat R] [--plain]
//
// N source rows per sheet (default 6,667: 20,001 rate rows); row i's port
// is code i mod K (K defaults to N: every origin once). The new sheet is the
// old one with about one rate in ten raised. Fewer origins mean more rows per
// key on both sides, so more pairs to visit and chains of changes where a
// key's rows differ. --plain also runs the scan over every old × new pair and
// checks that both find the same changes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "carriers/HyundaiConverter.h"
#include "compare/RateComparison.h"
#include "output/Saving.h"
#include "template/OutputNames.h"
#include "template/RateTemplate.h"
#include "workbook/Sheet.h"

namespace {

using namespace ratedesk;
using Clock = std::chrono::steady_clock;
using workbook::CellValue;

struct Options {
    std::size_t rows = 6667;
    std::size_t origins = 0;  // 0: as many as rows
    int repeat = 5;
    bool plain = false;
};

// The Hyundai layout: "S/C NO." in B2, "POL" in C10, rows from row 12, the
// end marker two rows below the last.
workbook::Sheet hyundaiSheet(const Options& options, std::uint32_t seed, bool changed) {
    workbook::SheetBuilder sheet("Rates", std::make_shared<workbook::StringPool>());
    sheet.setText(1, 1, "S/C NO.");
    sheet.setText(1, 2, "HDMU2021");
    sheet.setText(9, 2, "POL");
    std::mt19937 random(seed);
    std::mt19937 changes(seed + 1);
    std::uniform_int_distribution<int> rate(500, 4000);
    std::uniform_int_distribution<int> oneIn10(0, 9);
    for (std::size_t i = 0; i < options.rows; ++i) {
        const std::size_t row = 11 + i;
        char port[32];
        std::snprintf(port, sizeof port, "P%05zu", i % options.origins);
        sheet.setText(row, 2, port);
        for (std::size_t c = 3; c <= 5; ++c) {
            double value = rate(random);
            if (changed && oneIn10(changes) == 0) value += 25;
            sheet.setNumber(row, c, value);
        }
        sheet.setText(row, 10, "SHANGHAI VIA BUSAN");
        sheet.setNumber(row, 15, 44197);
        sheet.setNumber(row, 16, 44227);
    }
    sheet.setText(std::max<std::size_t>(17, 11 + options.rows + 2), 1, "Remarks");
    return std::move(sheet).build();
}

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double best(int repeat, const std::function<double()>& timed) {
    double fastest = 1e300;
    for (int i = 0; i < repeat; ++i) fastest = std::min(fastest, timed());
    return fastest;
}

CellValue cellOf(const workbook::NewWorkbook& book, std::size_t row, std::size_t col) {
    return book.value(row, col).value_or(CellValue(std::string()));
}

// Every pair, on keys and rates read out beforehand: the fastest the plain
// scan can be.
std::vector<RateDifferenceEntry> plainScan(HyundaiConversion& oldRates,
                                           const HyundaiConversion& newRates) {
    struct Row {
        CellValue origin, destination, container, rate;
    };
    const auto rowsOf = [](const HyundaiConversion& c) {
        std::vector<Row> rows;
        for (std::size_t r = 1; r <= rateRowCount(c); ++r)
            rows.push_back(
                {cellOf(c.filled, r + 1, filled::kOrigin), cellOf(c.filled, r + 1, filled::kDest),
                 cellOf(c.filled, r + 1, filled::kContainer), cellOf(c.cubicValues, r, 1)});
        return rows;
    };
    std::vector<Row> olds = rowsOf(oldRates);
    const std::vector<Row> news = rowsOf(newRates);
    std::vector<RateDifferenceEntry> found;
    for (std::size_t o = 0; o < olds.size(); ++o) {
        for (const Row& n : news) {
            Row& old = olds[o];
            if (old.origin != n.origin || old.destination != n.destination ||
                old.container != n.container || old.rate == n.rate)
                continue;
            found.push_back({old.origin, old.destination, old.container, old.rate, n.rate});
            old.rate = n.rate;
            oldRates.cubicValues.set(o + 1, 1, n.rate);
            oldRates.cubicValues.setFill(o + 1, 1, kMarkerFill);
            oldRates.filled.setFill(o + 2, filled::kOrigin, kMarkerFill);
        }
    }
    return found;
}

bool sameChanges(const std::vector<RateDifferenceEntry>& a,
                 const std::vector<RateDifferenceEntry>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].origin != b[i].origin || a[i].cubicValue != b[i].cubicValue ||
            a[i].oldRate != b[i].oldRate || a[i].newRate != b[i].newRate)
            return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&] {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a number\n", argv[i]);
                std::exit(2);
            }
            return std::strtoull(argv[++i], nullptr, 10);
        };
        if (arg == "--rows")
            options.rows = value();
        else if (arg == "--origins")
            options.origins = value();
        else if (arg == "--repeat")
            options.repeat = std::max(1, static_cast<int>(value()));
        else if (arg == "--plain")
            options.plain = true;
        else {
            std::fprintf(stderr,
                         "usage: ratedesk_compare_bench [--rows N] [--origins K] [--repeat R] "
                         "[--plain]\n");
            return 2;
        }
    }

    if (options.origins == 0) options.origins = std::max<std::size_t>(1, options.rows);
    const workbook::Sheet oldSheet = hyundaiSheet(options, 1, false);
    const workbook::Sheet newSheet = hyundaiSheet(options, 1, true);
    const auto convert = [](const workbook::Sheet& sheet) {
        return convertHyundai(sheet, workbook::DateSystem::Excel1900, HyundaiVariant::Comparison);
    };
    HyundaiConversion converted = convert(oldSheet);
    const HyundaiConversion fresh = convert(newSheet);
    const double conversion = best(options.repeat, [&] {
        const auto start = Clock::now();
        const HyundaiConversion a = convert(oldSheet), b = convert(newSheet);
        return seconds(start);
    });

    HyundaiConversion saved = converted;
    std::vector<RateDifferenceEntry> changes;
    try {
        changes = compareRates(saved, fresh);
    } catch (const std::runtime_error& e) {
        std::printf("refused: %s\n", e.what());
        return 1;
    }
    const double comparison = best(options.repeat, [&] {
        HyundaiConversion old = converted;  // the comparison writes into it
        const auto start = Clock::now();
        changes = compareRates(old, fresh);
        return seconds(start);
    });

    const auto folder = std::filesystem::temp_directory_path() / "ratedesk-compare-bench";
    std::filesystem::create_directories(folder);
    const double saving = best(options.repeat, [&] {
        const auto start = Clock::now();
        saveOutputs(saved.filled, saved.cubicValues,
                    comparisonOutputNames((folder / "old.xls").string()), {});
        return seconds(start);
    });
    std::filesystem::remove_all(folder);

    std::printf("best of %d; %zu x %zu rate rows, %zu origins, %zu changes found\n", options.repeat,
                rateRowCount(converted), rateRowCount(fresh), options.origins, changes.size());
    std::printf("convert both sheets      %8.4f s\n", conversion);
    std::printf("compare and update       %8.4f s\n", comparison);
    std::printf("save the old conversion  %8.4f s\n", saving);
    if (options.plain) {
        HyundaiConversion old = converted;
        const auto start = Clock::now();
        const auto plain = plainScan(old, fresh);
        const double scan = seconds(start);
        std::printf("plain scan, every pair   %8.4f s (%.0fx the indexed comparison)\n", scan,
                    scan / comparison);
        if (!sameChanges(plain, changes)) {
            std::printf("the plain scan found other changes (%zu)\n", plain.size());
            return 1;
        }
        std::printf("both found the same %zu changes in the same order\n", plain.size());
    }
    return 0;
}
