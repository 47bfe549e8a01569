// Read speed and peak memory of the workbook readers, each measurement in a
// child process of its own so that peaks do not mix.
//
//   ratedesk_bench [--repeat N] [--no-xlrd] BIG.xlsx MEDIUM.xls
//   ratedesk_bench --profile FILE   one read in this process, for perf
//
// For the .xlsx it also measures the floor: inflating the sheet's zip entry
// once into a discard buffer. For the .xls it runs python3-xlrd on the same
// file for comparison.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/Workbook.h"

namespace {

using Clock = std::chrono::steady_clock;

// What a child reports back through its pipe.
struct Report {
    // Taken inside the child around the measured work, so the fork and the pipe are not counted.
    double seconds = 0;
    std::uint64_t rows = 0;
    std::uint64_t cols = 0;
    // Filled in by readWithOurs alone, like rows and cols; the other measurements leave all three
    // at 0.
    std::uint64_t storeBytes = 0;
    std::uint64_t inflatedBytes = 0;
    bool ok = false;
    // A fixed array instead of a std::string, because the struct crosses the pipe as raw bytes and
    // a pointer would mean nothing in the parent. snprintf cuts longer messages to 199 characters.
    char error[200] = {};
};

struct Measurement {
    Report report;
    long peakKiB = 0;  // the child's ru_maxrss
};

// Runs work() in a child; returns its report and its peak resident size.
Measurement inChild(const std::function<Report()>& work) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Report report;
        try {
            report = work();
        } catch (const std::exception& e) {
            report.ok = false;
            std::snprintf(report.error, sizeof report.error, "%s", e.what());
        }
        // The report is far smaller than a pipe's buffer, so this write completes even if the
        // parent is not reading yet.
        const ssize_t written = write(fds[1], &report, sizeof report);
        // _exit skips the flush of stdio buffers inherited from the parent; with exit, text still
        // buffered at the fork would be printed a second time.
        _exit(written == sizeof report ? 0 : 1);
    }
    // The parent must drop its own write end before reading: while it stays open, a child that
    // dies without reporting would leave read() waiting forever instead of returning 0.
    close(fds[1]);
    Measurement m;
    if (read(fds[0], &m.report, sizeof m.report) != sizeof m.report) {
        m.report.ok = false;
        std::snprintf(m.report.error, sizeof m.report.error, "the child died");
    }
    close(fds[0]);
    int status = 0;
    rusage usage{};
    // wait4 instead of waitpid, for the resource usage of just this child; RUSAGE_CHILDREN would
    // give the largest peak over all children so far.
    wait4(pid, &status, 0, &usage);
    m.peakKiB = usage.ru_maxrss;
    return m;
}

// The largest worksheet entry: the sheet of a generated workbook.
Report inflateFloor(const std::string& path) {
    int code = 0;
    const auto start = Clock::now();
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) throw std::runtime_error("not a zip file");
    // Stays -1 until a worksheet entry with a size above 0 turns up; of equally large entries the
    // first wins.
    zip_int64_t best = -1;
    zip_uint64_t bestSize = 0;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) continue;
        if (std::string_view(stat.name).starts_with("xl/worksheets/") && stat.size > bestSize) {
            best = i;
            bestSize = stat.size;
        }
    }
    if (best < 0) throw std::runtime_error("no worksheet entry");
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(best), 0);
    // The same 1 MiB is overwritten by each read, so memory stays flat however large the sheet is.
    std::vector<char> discard(1 << 20);
    Report report;
    zip_int64_t n;
    // zip_fread returns 0 at the end and -1 on an error; both end the loop, and the comparison
    // with bestSize below tells a full read from a partial one.
    while ((n = zip_fread(file, discard.data(), discard.size())) > 0)
        report.inflatedBytes += static_cast<std::uint64_t>(n);
    zip_fclose(file);
    zip_discard(archive);
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    report.ok = report.inflatedBytes == bestSize;
    return report;
}

Report readWithOurs(const std::string& path) {
    const auto start = Clock::now();
    const ratedesk::workbook::Workbook book = ratedesk::workbook::openWorkbook(path);
    Report report;
    // The clock stops once the workbook is open; the size queries below and the destruction of
    // book are not timed.
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const auto& sheet = book.sheet(0);
    report.rows = sheet.rows();
    report.cols = sheet.cols();
    report.storeBytes = sheet.storeBytes();
    report.ok = true;
    return report;
}

// Starts python3 from within the measuring child, so the time includes interpreter start and the
// import of xlrd.
Report readWithXlrd(const std::string& path) {
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/usr/bin/python3", "python3", "-c",
              "import xlrd,sys; xlrd.open_workbook(sys.argv[1])", path.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    // Waiting here also matters for memory: the usage that inChild gets from wait4 covers
    // descendants the child has waited for, so the peak is that of python3 and not of this small
    // process.
    waitpid(pid, &status, 0);
    Report report;
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    report.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!report.ok) std::snprintf(report.error, sizeof report.error, "xlrd failed");
    return report;
}

// Best time of the repeats, largest peak.
Measurement best(int repeat, const std::function<Report()>& work) {
    std::optional<Measurement> result;
    for (int i = 0; i < repeat; ++i) {
        const Measurement m = inChild(work);
        // One failed run ends the repeats and is returned as it is, for failed() to report.
        if (!m.report.ok) return m;
        if (!result || m.report.seconds < result->report.seconds) {
            // Time and peak may come from different runs: 2.0 s with 100 MiB, then 1.5 s with 90
            // MiB, gives 1.5 s with 100 MiB.
            const long peak = result ? std::max(result->peakKiB, m.peakKiB) : m.peakKiB;
            result = m;
            result->peakKiB = peak;
        } else {
            result->peakKiB = std::max(result->peakKiB, m.peakKiB);
        }
    }
    // Needs repeat to be at least 1, which main ensures by clamping the option.
    return *result;
}

bool failed(const char* what, const Measurement& m) {
    if (m.report.ok) return false;
    std::fprintf(stderr, "%s: %s\n", what, m.report.error);
    return true;
}

void printRead(const char* what, const Measurement& m) {
    // Cells are the full grid, rows times columns: 100,000 x 20 read in 0.5 s prints as 4.00 M
    // cells/s.
    const double cells = static_cast<double>(m.report.rows * m.report.cols);
    std::printf(
        "%-22s %8.3f s  %6.2f M cells/s  peak %7.1f MiB  store %5.2f B/cell (%llu x %llu)\n", what,
        m.report.seconds, cells / m.report.seconds / 1e6, m.peakKiB / 1024.0,
        static_cast<double>(m.report.storeBytes) / cells,
        static_cast<unsigned long long>(m.report.rows),
        static_cast<unsigned long long>(m.report.cols));
}

}  // namespace

int main(int argc, char** argv) {
    // Reads without a fork, so a profiler attached to this process sees the reader's own stacks.
    if (argc == 3 && std::string_view(argv[1]) == "--profile") {
        const Report report = readWithOurs(argv[2]);
        std::printf("%.3f s, %llu x %llu\n", report.seconds,
                    static_cast<unsigned long long>(report.rows),
                    static_cast<unsigned long long>(report.cols));
        return 0;
    }
    int repeat = 3;
    bool xlrd = true;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A --repeat without a value after it falls through and counts as a file name; a value
        // that is not a number becomes 1.
        if (arg == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--no-xlrd")
            xlrd = false;
        else
            files.emplace_back(arg);
    }
    if (files.size() != 2) {
        std::fprintf(stderr, "usage: %s [--repeat N] [--no-xlrd] BIG.xlsx MEDIUM.xls\n", argv[0]);
        return 2;
    }
    const std::string& xlsx = files[0];
    const std::string& xls = files[1];
    std::printf("best of %d runs, each in its own process\n", repeat);

    const Measurement floor = best(repeat, [&] { return inflateFloor(xlsx); });
    if (failed("xlsx floor", floor)) return 1;
    std::printf("%-22s %8.3f s  %6.1f MB/s inflated (%.1f MB)  peak %7.1f MiB\n",
                "xlsx floor (inflate)", floor.report.seconds,
                floor.report.inflatedBytes / floor.report.seconds / 1e6,
                floor.report.inflatedBytes / 1e6, floor.peakKiB / 1024.0);

    const Measurement ours = best(repeat, [&] { return readWithOurs(xlsx); });
    if (failed("xlsx read", ours)) return 1;
    printRead("xlsx read", ours);
    const double xlsxRatio = ours.report.seconds / floor.report.seconds;
    std::printf("  xlsx / floor: %.2fx (target at most 2.5x)\n", xlsxRatio);

    const Measurement legacy = best(repeat, [&] { return readWithOurs(xls); });
    if (failed("xls read", legacy)) return 1;
    printRead("xls read", legacy);

    bool met = xlsxRatio <= 2.5;
    // Both readers may use at most 24 bytes per cell, so 2,000,000 cells allow 48,000,000 bytes.
    // Multiplying instead of dividing keeps this in integers and works for an empty sheet.
    for (const Measurement* m : {&ours, &legacy})
        met = met && m->report.storeBytes <= 24 * m->report.rows * m->report.cols;
    // With --no-xlrd the speedup target is left out of the verdict.
    if (xlrd) {
        const Measurement python = best(repeat, [&] { return readWithXlrd(xls); });
        if (failed("xlrd", python)) return 1;
        std::printf("%-22s %8.3f s  peak %7.1f MiB (the whole python3 process)\n", "xls with xlrd",
                    python.report.seconds, python.peakKiB / 1024.0);
        const double speedup = python.report.seconds / legacy.report.seconds;
        std::printf("  xlrd / xls read: %.1fx faster (target at least 20x)\n", speedup);
        met = met && speedup >= 20;
    }
    std::printf("targets %s\n", met ? "met" : "MISSED");
    // A missed target still exits with 0; 1 means a measurement failed and 2 wrong usage.
    return 0;
}
