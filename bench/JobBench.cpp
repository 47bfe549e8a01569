// Whole-job benchmark: `ratedesk convert JOB` on a large sheet, against its
// floor and a plain Python script doing the same job, in one run.
//
//   ratedesk_job_bench [--repeat N] RATEDESK YARDSTICK.py JOB SHEET.xlsx [PORT_CODES.xlsx]
//
// Each repeat runs the three side by side, each a process of its own timed
// from start to exit, with its peak resident size from wait4:
//   - ours: RATEDESK convert JOB on a copy of SHEET, with a journal of its
//     own and no database (and a copy of PORT_CODES as port_codes.xlsx
//     beside it, for the converters that read one);
//   - the floor: RATEDESK dump --summary of SHEET (and of PORT_CODES), then
//     gzip -1 of the Filled and of the CubicValues sheet XML that ours wrote
//     (inflated beforehand), one after the other; the times are added;
//   - the yardstick: /usr/bin/python3 YARDSTICK JOB on another copy of SHEET.
// It reports medians, and the sizes: the inflated sheet XML of both
// outputs, and each output file against the same package deflated at zlib
// level 6.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run {
    double seconds = 0;
    long peakKiB = 0;
};

// Runs argv in folder with extra environment variables; stdout goes to
// /dev/null unless output names a file. Fails unless it exits with 0.
Run runProcess(const std::vector<std::string>& argv, const fs::path& folder,
               const std::vector<std::string>& environment = {}) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Run run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(argv[0] + " " + argv[1] + " failed in " + folder.string());
    return run;
}

std::string readPart(const fs::path& package, const char* name) {
    int code = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open(package.c_str(), ZIP_RDONLY, &code), &zip_discard);
    if (!archive) throw std::runtime_error("not a zip file: " + package.string());
    zip_stat_t stat;
    if (zip_stat(archive.get(), name, 0, &stat) != 0)
        throw std::runtime_error(package.string() + " has no " + name);
    std::string bytes(stat.size, '\0');
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen(archive.get(), name, 0),
                                                            &zip_fclose);
    if (!file ||
        zip_fread(file.get(), bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size()))
        throw std::runtime_error("cannot inflate " + std::string(name));
    return bytes;
}

std::size_t deflatedSize(const std::string& bytes, int level) {
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> out(deflateBound(&stream, bytes.size()));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    const std::size_t size = stream.total_out;
    deflateEnd(&stream);
    return size;
}

// The file's size with every entry deflated at the given level instead.
std::size_t sizeAtLevel(const fs::path& package, int level) {
    int code = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open(package.c_str(), ZIP_RDONLY, &code), &zip_discard);
    if (!archive) throw std::runtime_error("not a zip file: " + package.string());
    std::size_t size = fs::file_size(package);
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive.get(), 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat);
        size -= stat.comp_size;
        size += deflatedSize(readPart(package, stat.name), level);
    }
    return size;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 5;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else
            files.emplace_back(arg);
    }
    if (files.size() != 4 && files.size() != 5) {
        std::fprintf(stderr,
                     "usage: %s [--repeat N] RATEDESK YARDSTICK.py JOB SHEET.xlsx "
                     "[PORT_CODES.xlsx]\n",
                     argv[0]);
        return 2;
    }
    try {
        const std::string ratedesk = fs::absolute(files[0]).string();
        const std::string yardstick = fs::absolute(files[1]).string();
        const std::string job = files[2];
        const fs::path sheet = fs::absolute(files[3]);
        const std::optional<fs::path> portCodes =
            files.size() == 5 ? std::optional(fs::absolute(files[4])) : std::nullopt;
        const fs::path work =
            fs::temp_directory_path() / ("ratedesk-job-bench-" + std::to_string(getpid()));
        const fs::path oursFolder = work / "ours", pythonFolder = work / "python";
        for (const fs::path& folder : {oursFolder, pythonFolder, work / "data"}) {
            fs::create_directories(folder);
        }
        fs::copy_file(sheet, oursFolder / sheet.filename());
        fs::copy_file(sheet, pythonFolder / sheet.filename());
        if (portCodes) {
            fs::copy_file(*portCodes, oursFolder / "port_codes.xlsx");
            fs::copy_file(*portCodes, pythonFolder / "port_codes.xlsx");
        }
        const std::string base =
            sheet.filename().string().substr(0, sheet.filename().string().find('.'));
        // No settings file, no database: the record goes to a journal here.
        const std::vector<std::string> environment = {
            "RATEDESK_DATA_DIR=" + (work / "data").string(),
            "RATEDESK_DATABASE_URL=", "XDG_CONFIG_HOME=" + work.string()};
        const std::string source = sheet.filename().string();
        const auto ours = [&] {
            return runProcess({ratedesk, "convert", job, source}, oursFolder, environment);
        };

        std::printf("job %s on %s, load average at start: %s\n", job.c_str(),
                    sheet.filename().c_str(), loadAverage().c_str());
        ours();  // the outputs whose sheet XML the floor deflates
        // MSC names its outputs after the file name less its last five characters.
        const std::string name = sheet.filename().string();
        const std::string mscBase =
            name.substr(0, name.size() - std::min<std::size_t>(5, name.size()));
        const bool msc = job == "msc";
        const fs::path filled =
            oursFolder / (msc ? mscBase + "_Filled.xlsx" : base + "_Filled.xls");
        const fs::path cubic =
            oursFolder / (msc ? mscBase + "_Cubicval.xlsx" : base + "_CubicValues.xls");
        const std::string filledXml = readPart(filled, "xl/worksheets/sheet1.xml");
        const std::string cubicXml = readPart(cubic, "xl/worksheets/sheet1.xml");
        writeFile(work / "Filled.xml", filledXml);
        writeFile(work / "CubicValues.xml", cubicXml);

        std::vector<double> oursTimes, floorTimes, pythonTimes, oursPeaks, pythonPeaks;
        for (int i = 0; i < repeat; ++i) {
            const Run o = ours();
            Run dump = runProcess({ratedesk, "dump", "--summary", sheet.string()}, work);
            if (portCodes)
                dump.seconds +=
                    runProcess({ratedesk, "dump", "--summary", portCodes->string()}, work).seconds;
            const Run gzipFilled = runProcess({"/usr/bin/gzip", "-1", "-c", "Filled.xml"}, work);
            const Run gzipCubic =
                runProcess({"/usr/bin/gzip", "-1", "-c", "CubicValues.xml"}, work);
            const Run p = runProcess({"/usr/bin/python3", yardstick, job, source}, pythonFolder);
            oursTimes.push_back(o.seconds);
            oursPeaks.push_back(static_cast<double>(o.peakKiB));
            floorTimes.push_back(dump.seconds + gzipFilled.seconds + gzipCubic.seconds);
            pythonTimes.push_back(p.seconds);
            pythonPeaks.push_back(static_cast<double>(p.peakKiB));
            std::printf(
                "  run %d: ours %.3f s, floor %.3f s (dump %.3f + gzip %.3f + %.3f), "
                "python %.2f s\n",
                i + 1, o.seconds, floorTimes.back(), dump.seconds, gzipFilled.seconds,
                gzipCubic.seconds, p.seconds);
        }
        std::printf("load average at end: %s\n", loadAverage().c_str());

        const double oursTime = median(oursTimes), floorTime = median(floorTimes),
                     pythonTime = median(pythonTimes);
        const double oursPeakMiB = *std::max_element(oursPeaks.begin(), oursPeaks.end()) / 1024;
        const double xmlMiB = static_cast<double>(filledXml.size() + cubicXml.size()) / 1048576;
        std::printf("medians of %d runs\n", repeat);
        std::printf("%-28s %8.3f s\n", "floor (dump + gzip -1 x2)", floorTime);
        std::printf("%-28s %8.3f s  peak %7.1f MiB (largest)\n",
                    ("ours (convert " + job + ")").c_str(), oursTime, oursPeakMiB);
        std::printf("%-28s %8.3f s  peak %7.1f MiB (largest)\n", "yardstick (python3)", pythonTime,
                    *std::max_element(pythonPeaks.begin(), pythonPeaks.end()) / 1024);
        const double overFloor = oursTime / floorTime, speedup = pythonTime / oursTime;
        const double memory = oursPeakMiB / xmlMiB;
        std::printf("  ours / floor: %.2fx (target at most 2.5x)\n", overFloor);
        std::printf("  yardstick / ours: %.1fx faster (target at least 30x)\n", speedup);
        std::printf("  peak / sheet XML (%.1f MiB inflated): %.2fx (target at most 4x)\n", xmlMiB,
                    memory);
        bool met = overFloor <= 2.5 && speedup >= 30 && memory <= 4;
        for (const fs::path& output : {filled, cubic}) {
            const double size = static_cast<double>(fs::file_size(output));
            const double level6 = static_cast<double>(sizeAtLevel(output, 6));
            std::printf("  %s: %.2f MB, %.2fx the %.2f MB of zlib level 6 (target at most 1.5x)\n",
                        output.filename().c_str(), size / 1e6, size / level6, level6 / 1e6);
            met = met && size <= 1.5 * level6;
        }
        std::printf("targets %s\n", met ? "met" : "MISSED");
        fs::remove_all(work);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
