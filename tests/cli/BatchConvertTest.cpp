// ratedesk convert auto FILE, and batches: several files and folders, each
// sheet its own job, the summary, --json and the exit codes. Every batch
// result is held to what the named converter makes of the same sheet alone.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/CommandFolder.h"
#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ratedesk::test::ProgramRun;

using ratedesk::test::jsonLines;

// The times of a record differ from run to run; the rest must not.
json withoutTimes(json record) {
    if (record.is_object()) {
        // Erasing a key that is absent does nothing, so the same function serves nested objects
        // that carry no times. The blank at the end of "Execution Time " belongs to the key.
        for (const char* field : {"Process Started at", "Process Ended at", "Execution Time "})
            record.erase(field);
        // Goes down into objects only; an array is returned as it is, with whatever its elements
        // hold.
        for (auto& [key, value] : record.items()) value = withoutTimes(value);
    }
    return record;
}

// One sheet of the mixed folder and what is expected of it. The carrier is spelled as the results
// print it, the command as it is typed.
struct Sheet {
    const char* fixture;
    const char* name;     // as it lies in in/
    const char* carrier;  // recognised; empty: none fits
    const char* command;  // "convert NAME" for the same sheet alone
};

// Names such as "attachment.xlsx" give no hint of the carrier, so the content has to decide.
// AutoOnOneFileIsTheNamedConverter takes the HSUD sheet by its index, 2, and other tests count on
// five sheets that convert and one that doesn't; keep both in mind when adding an entry.
const Sheet kMixed[] = {
    {"hyundai/hyundai_rates.xls", "HMM week 12.xls", "Hyundai", "hyundai"},
    {"oocl/oocl_realistic.xlsx", "rates (1).xlsx", "OOCL", "oocl"},
    {"hsud/hsud_realistic.xlsx", "attachment.xlsx", "HSUD", "hsud"},
    {"hapag/hapag_rates.xlsx", "Quotation 2021.03.xlsx", "HAPAG", "hapag"},
    {"msc/msc_rates.xlsx", "msc offer.xlsx", "MSC", "msc"},
    {"hsud/hsud_no_agreement_date.xlsx", "broken.xlsx", "", ""},
};

class BatchConvert : public ratedesk::test::CommandFolder {
  protected:
    BatchConvert() : CommandFolder("") {
        // One port-code table at the top of the work folder, where the commands are given their
        // relative paths, serves the batch and the single conversions alike.
        copyIn("msc/port_codes.xlsx", "port_codes.xlsx");
        fs::create_directories(work_ / "in");
        for (const Sheet& s : kMixed) copyIn(s.fixture, std::string("in/") + s.name);
    }

    // The same sheet converted alone, as from its button, in a folder of its own.
    json alone(const Sheet& sheet) {
        fs::create_directories(work_ / "alone");
        // Keeps the sheet's name from in/, so that the outputs get the same names in both folders
        // and can be paired by file name.
        const std::string path = std::string("alone/") + sheet.name;
        copyIn(sheet.fixture, path);
        const ProgramRun run = ratedesk({"convert", sheet.command, path});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return json::parse(run.out);
    }

    // The cells of a workbook as JSON, read by the program's own dump command. Two workbooks are
    // compared this way and not byte by byte.
    json dump(const fs::path& file) {
        const ProgramRun run = ratedesk({"dump", file.string()});
        EXPECT_EQ(run.exitCode, 0) << file << run.err;
        return json::parse(run.out);
    }
};

TEST_F(BatchConvert, AFolderOfMixedSheetsConvertsAsEachConverterWouldAlone) {
    const ProgramRun run = ratedesk({"convert", "auto", "in", "--json"});
    EXPECT_EQ(run.exitCode, 1) << run.err;  // one sheet fits no carrier
    const std::vector<json> lines = jsonLines(run.out);
    // One line for each sheet and one for the totals at the end: 7 here. The loop below relies on
    // that and leaves out the last line.
    ASSERT_EQ(lines.size(), std::size(kMixed) + 1) << run.out;

    // Keyed by file name, so the test does not depend on the order in which the sheets are
    // reported.
    std::map<std::string, json> byName;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        byName[fs::path(lines[i].at("file").get<std::string>()).filename().string()] = lines[i];
    for (const Sheet& sheet : kMixed) {
        SCOPED_TRACE(sheet.name);
        const json& line = byName.at(sheet.name);
        // An empty carrier marks the sheet that fits none. It must fail with no carrier and no
        // record, and its cause must name the heading that the HSUD layout missed.
        if (*sheet.carrier == '\0') {
            EXPECT_EQ(line.at("outcome"), "failed");
            EXPECT_TRUE(line.at("carrier").is_null());
            EXPECT_NE(line.at("cause").get<std::string>().find(
                          "HSUD: sheet \"Rates\": no cell holds \"Agr. Eff. Date\""),
                      std::string::npos)
                << line;
            EXPECT_TRUE(line.at("record").is_null());
            continue;
        }
        EXPECT_EQ(line.at("carrier"), sheet.carrier);
        EXPECT_EQ(line.at("outcome"), "converted");
        // Converted alone only now, after the batch and in another folder, so neither run can pick
        // up the outputs of the other.
        const json single = alone(sheet);
        EXPECT_EQ(withoutTimes(line.at("record")), withoutTimes(single.at("record")));
        // Not each converter reports a path; where the single run does, the batch has to report
        // the same one.
        if (single.contains("path")) {
            EXPECT_EQ(line.at("path"), single.at("path"));
        }
        // Outputs beside the sheet, cell for cell those of the sheet alone.
        ASSERT_EQ(line.at("outputs").size(), 2u);
        for (const json& output : line.at("outputs")) {
            // Output paths are relative to the work folder. The file of the same name in alone/ is
            // its counterpart.
            const fs::path batchOutput = work_ / output.get<std::string>();
            EXPECT_EQ(batchOutput.parent_path().filename(), "in");
            EXPECT_EQ(dump(batchOutput), dump(work_ / "alone" / batchOutput.filename()));
        }
    }
    // 6 sheets, 5 of them converted and 1 failed. Nothing is skipped, because in/ held no outputs
    // when the batch began.
    const json& totals = lines.back().at("totals");
    EXPECT_EQ(totals.at("sheets"), std::size(kMixed));
    EXPECT_EQ(totals.at("converted"), std::size(kMixed) - 1);
    EXPECT_EQ(totals.at("failed"), 1);
    EXPECT_EQ(totals.at("skipped"), 0);
}

TEST_F(BatchConvert, OurOutputsAreSkippedByNameAndByContent) {
    // Puts a Filled and a CubicValues workbook into in/ before the batch runs, so there are
    // outputs for it to pass over.
    ASSERT_EQ(ratedesk({"convert", "hyundai", "in/HMM week 12.xls"}).exitCode, 0);
    // A Filled workbook under a name that does not say so.
    fs::copy_file(work_ / "in/HMM week 12_Filled.xls", work_ / "in/forwarded.xlsx");
    // The sheet that fits no carrier would make the exit code 1 and hide whether skipping counts
    // as a failure.
    fs::remove(work_ / "in/broken.xlsx");

    const ProgramRun run = ratedesk({"convert", "auto", "in", "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    std::map<std::string, std::string> outcomes;
    // The totals line has no "file" and is passed over.
    for (const json& line : jsonLines(run.out))
        if (line.contains("file"))
            outcomes[fs::path(line.at("file").get<std::string>()).filename().string()] =
                line.at("outcome");
    EXPECT_EQ(outcomes.at("HMM week 12_Filled.xls"), "skipped");
    EXPECT_EQ(outcomes.at("HMM week 12_CubicValues.xls"), "skipped");
    EXPECT_EQ(outcomes.at("forwarded.xlsx"), "skipped");
    EXPECT_EQ(outcomes.at("HMM week 12.xls"), "converted");
    // The outputs of this run were not taken in as sheets either.
    EXPECT_EQ(outcomes.size(), 8u);
}

TEST_F(BatchConvert, FoldersOneLevelDeepUnlessRecursive) {
    fs::create_directories(work_ / "in/older");
    copyIn("hyundai/hyundai_rates.xlsx", "in/older/HMM week 11.xlsx");
    // Converted and failed together are the sheets a run took on. Skipped files are left out,
    // because each run adds outputs to the folders that the next one meets. The exit code is not
    // looked at, since broken.xlsx makes it 1.
    const auto sheetsOf = [&](std::vector<std::string> args) {
        const ProgramRun run = ratedesk(std::move(args));
        const json totals = jsonLines(run.out).back().at("totals");
        // The outputs of the runs before are skipped, not converted again.
        return totals.at("converted").get<int>() + totals.at("failed").get<int>();
    };
    // The five sheets and broken.xlsx make 6; in/older is not entered.
    EXPECT_EQ(sheetsOf({"convert", "auto", "in", "--json"}), 6);
    // Now the sheet in in/older counts too, which makes 7.
    EXPECT_EQ(sheetsOf({"convert", "auto", "in", "--recursive", "--json"}), 7);
    // Files and folders together.
    EXPECT_EQ(sheetsOf({"convert", "auto", "in/older", "in/broken.xlsx", "--json"}), 2);
}

TEST_F(BatchConvert, TheSummaryTableAndTheExitCodes) {
    const ProgramRun mixed = ratedesk({"convert", "auto", "in"});
    EXPECT_EQ(mixed.exitCode, 1);
    const std::vector<std::string> rows = ratedesk::test::textLines(mixed.out);
    // The headings, one row for each of the 6 sheets, and the summary: 8 rows.
    ASSERT_EQ(rows.size(), std::size(kMixed) + 2) << mixed.out;
    EXPECT_TRUE(rows.front().starts_with("file ")) << rows.front();
    for (const char* heading : {"carrier", "lines", "unresolved", "outcome", "outputs"})
        EXPECT_NE(rows.front().find(heading), std::string::npos) << heading;
    // The two sums cover the whole batch, so a change to the lines or ports of one fixture, or to
    // how a converter counts them, shows here.
    EXPECT_EQ(rows.back(), "5 converted, 1 failed, 0 skipped; 71 lines, 75 unresolved");
    bool sawFailure = false;
    // The file as the system writes paths: in\broken.xlsx on Windows.
    const std::string broken = (fs::path("in") / "broken.xlsx").string();
    for (const std::string& row : rows)
        if (row.starts_with(broken)) {
            sawFailure = true;
            EXPECT_NE(row.find("failed: no carrier's layout fits"), std::string::npos) << row;
        }
    // Without this a table that lacked the row for broken.xlsx would pass, as the check inside the
    // loop would never run.
    EXPECT_TRUE(sawFailure) << mixed.out;
    // Progress: every sheet done, on stderr.
    EXPECT_NE(mixed.err.find("6 of 6 sheets done"), std::string::npos) << mixed.err;

    fs::remove(work_ / "in/broken.xlsx");
    // in/ now also holds the outputs of the first run. They are skipped, and skipping leaves the
    // exit code at 0.
    EXPECT_EQ(ratedesk({"convert", "auto", "in"}).exitCode, 0);

    // An unknown option, no file at all, and an unknown carrier. A command typed wrong gives 2 and
    // the usage text, which sets it apart from the 1 of a batch with failed sheets.
    for (const std::vector<std::string>& usage :
         std::vector<std::vector<std::string>>{{"convert", "auto", "in", "--fast"},
                                               {"convert", "auto", "--json"},
                                               {"convert", "cosco", "in"}}) {
        const ProgramRun run = ratedesk(usage);
        EXPECT_EQ(run.exitCode, 2) << usage.back() << run.err;
        EXPECT_NE(run.err.find("usage:"), std::string::npos);
    }
}

TEST_F(BatchConvert, ANamedCarrierConvertsWhatFitsAndFailsTheRestWithTheirRecords) {
    // Only attachment.xlsx has the HSUD layout. With a carrier named, the other two are not tried
    // against the other layouts, although the Hyundai sheet would fit one.
    const ProgramRun run = ratedesk({"convert", "hsud", "in/attachment.xlsx", "in/HMM week 12.xls",
                                     "in/broken.xlsx", "--json"});
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    // Results follow the order of the arguments, so they can be taken by index here.
    EXPECT_EQ(lines[0].at("outcome"), "converted");
    // Unlike a failure under auto, where both are null, these lines carry the named carrier and a
    // record with the status "Fail".
    for (const json& failed : {lines[1], lines[2]}) {
        EXPECT_EQ(failed.at("carrier"), "HSUD");
        EXPECT_EQ(failed.at("outcome"), "failed");
        EXPECT_EQ(failed.at("record").at("Status"), "Fail");
        EXPECT_TRUE(failed.at("outputs").empty());
    }
    EXPECT_NE(lines[1].at("cause").get<std::string>().find("\"Agr. Eff. Date\""),
              std::string::npos);
    // A failed sheet must leave no output behind.
    EXPECT_FALSE(fs::exists(work_ / "in/HMM week 12_Filled.xls"));
}

TEST_F(BatchConvert, AutoOnOneFileIsTheNamedConverter) {
    const Sheet& hsud = kMixed[2];
    // A single file without --json prints one JSON object and no table, as the named converter
    // does, so the whole of stdout can be parsed at once.
    const ProgramRun run = ratedesk({"convert", "auto", std::string("in/") + hsud.name});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json automatic = json::parse(run.out);
    const json named = alone(hsud);
    EXPECT_EQ(withoutTimes(automatic.at("record")), withoutTimes(named.at("record")));
    EXPECT_EQ(automatic.at("unresolved"), named.at("unresolved"));
    EXPECT_EQ(automatic.at("path"), named.at("path"));
    // The same boxes, on stderr.
    EXPECT_NE(run.err.find("Process Status: Process Completed"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Warning: "), std::string::npos) << run.err;

    const ProgramRun refused = ratedesk({"convert", "auto", "in/broken.xlsx"});
    EXPECT_EQ(refused.exitCode, 1);
    // A refusal leaves stdout empty; whoever parses it meets no half result. The reasons go to
    // stderr, one for each of the five carriers.
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("in/broken.xlsx: no carrier's layout fits; Hyundai: "),
              std::string::npos)
        << refused.err;
    for (const char* carrier : {"OOCL: ", "HSUD: ", "HAPAG: ", "MSC: "})
        EXPECT_NE(refused.err.find(carrier), std::string::npos) << carrier;
    EXPECT_FALSE(fs::exists(work_ / "in/broken_Filled.xls"));
}

}  // namespace

namespace {

// Sheets of one batch whose specified output names coincide.
class BatchOutputCollisions : public ratedesk::test::CommandFolder {
  protected:
    BatchOutputCollisions() : CommandFolder("") {
        copyIn("msc/port_codes.xlsx", "port_codes.xlsx");
        fs::create_directories(work_ / "in");
        fs::create_directories(work_ / "alone");
    }

    json dump(const fs::path& file) {
        const ProgramRun run = ratedesk({"dump", file.string()});
        EXPECT_EQ(run.exitCode, 0) << file << run.err;
        return json::parse(run.out);
    }

    // The pair the sheet makes converted on its own.
    std::vector<json> aloneOutputs(const char* fixture, const std::string& carrier) {
        // Starts from an empty folder, or the outputs of the sheet before would be collected along
        // with these.
        fs::remove_all(work_ / "alone");
        fs::create_directories(work_ / "alone");
        const std::string name = fs::path(fixture).filename().string();
        copyIn(fixture, "alone/" + name);
        const ProgramRun run = ratedesk({"convert", carrier, "alone/" + name});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::vector<json> dumps;
        for (const auto& entry : fs::directory_iterator(work_ / "alone"))
            if (entry.path().filename() != name) dumps.push_back(dump(entry.path()));
        // A folder is listed in no fixed order; sorting by content makes the two results
        // comparable.
        std::sort(dumps.begin(), dumps.end());
        return dumps;
    }
};

// Every sheet's conversion is kept: the first keeps the specified names,
// the later ones are named after their whole file name, and the table says
// whose names they were kept apart from; the totals are what is on disk.
TEST_F(BatchOutputCollisions, SheetsWhoseNamesCoincideKeepEachTheirOwnPair) {
    struct Case {
        const char* fixture;
        const char* name;
        std::vector<std::string> outputs;
        // The sheet that took the specified names first; the result has to name it under
        // named_apart_from.
        const char* apartFrom;  // empty: the specified names
    };
    // Three pairs that meet. HMM.April and HMM.March both shorten to HMM at the first dot, X.xls
    // and X.xlsx differ only in the ending, and the MSC names lose the last character before .xls,
    // so mut100 and mut101 both give mut10. The first by name keeps the specified names. In the
    // first two pairs the fixtures differ, so swapped or overwritten contents would show.
    const std::vector<Case> cases = {
        {"hyundai/hyundai_rates.xlsx",
         "HMM.April.xlsx",
         {"HMM_Filled.xls", "HMM_CubicValues.xls"},
         ""},
        {"hyundai/hyundai_1904.xlsx",
         "HMM.March.xlsx",
         {"HMM.March.xlsx_Filled.xls", "HMM.March.xlsx_CubicValues.xls"},
         "in/HMM.April.xlsx"},
        {"hyundai/hyundai_rates.xls", "X.xls", {"X_Filled.xls", "X_CubicValues.xls"}, ""},
        {"hyundai/hyundai_1904.xlsx",
         "X.xlsx",
         {"X.xlsx_Filled.xls", "X.xlsx_CubicValues.xls"},
         "in/X.xls"},
        {"msc/msc_rates.xls", "mut100.xls", {"mut10_Filled.xlsx", "mut10_Cubicval.xlsx"}, ""},
        {"msc/msc_rates.xls",
         "mut101.xls",
         {"mut101.xls_Filled.xlsx", "mut101.xls_Cubicval.xlsx"},
         "in/mut100.xls"},
    };
    for (const Case& c : cases) copyIn(c.fixture, std::string("in/") + c.name);

    const ProgramRun run = ratedesk({"convert", "auto", "in", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), cases.size() + 1) << run.out;
    std::map<std::string, json> byName;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        byName[fs::path(lines[i].at("file").get<std::string>()).filename().string()] = lines[i];
    // Counted from the folder and not from the results, to hold the report to what was really
    // written.
    std::size_t onDisk = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json& line = byName.at(c.name);
        EXPECT_EQ(line.at("outcome"), "converted");
        std::vector<std::string> outputs;
        for (const json& output : line.at("outputs"))
            outputs.push_back(fs::path(output.get<std::string>()).filename().string());
        EXPECT_EQ(outputs, c.outputs);
        // The key is there only for a sheet that had to give way. Where it is expected but
        // missing, the default "" makes a plain mismatch instead of an exception.
        if (*c.apartFrom == '\0')
            EXPECT_FALSE(line.contains("named_apart_from")) << line;
        else
            EXPECT_EQ(line.value("named_apart_from", ""),
                      fs::path(c.apartFrom).make_preferred().string());
        // The pair is this sheet's, cell for cell.
        std::vector<json> batch;
        for (const std::string& output : outputs) {
            // The bool adds 1 for an output that exists as a file.
            onDisk += fs::is_regular_file(work_ / "in" / output);
            batch.push_back(dump(work_ / "in" / output));
        }
        std::sort(batch.begin(), batch.end());
        // The cases hold only MSC and Hyundai sheets, so two commands are enough; a case of
        // another carrier needs its own here.
        EXPECT_EQ(batch, aloneOutputs(c.fixture, line.at("carrier") == "MSC" ? "msc" : "hyundai"));
    }
    // Two files for each of the 6 sheets: 12.
    EXPECT_EQ(onDisk, 2 * cases.size());
    EXPECT_EQ(lines.back().at("totals").at("converted"), cases.size());

    // The table shows it too.
    const ProgramRun table = ratedesk({"convert", "auto", "in/X.xls", "in/X.xlsx"});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    EXPECT_NE(table.out.find("outputs named apart from those of in/X.xls  X.xlsx_Filled.xls, "
                             "X.xlsx_CubicValues.xls"),
              std::string::npos)
        << table.out;
}

// One file is one job, however often it is named or reached.
TEST_F(BatchOutputCollisions, TheSameFileIsOneJobHoweverItIsReached) {
    copyIn("hyundai/hyundai_rates.xlsx", "in/HMM.xlsx");
#ifndef _WIN32
    // The target is relative to the link's own folder, so it leads to in/HMM.xlsx.
    fs::create_symlink("HMM.xlsx", work_ / "in/link.xlsx");
    // A hard link is a second name of equal standing. Resolving its path does not lead to
    // HMM.xlsx, so the program has to compare the files themselves.
    fs::create_hard_link(work_ / "in/HMM.xlsx", work_ / "in/hard.xlsx");
#endif
    const ProgramRun run = ratedesk(
        {"convert", "auto", "in/HMM.xlsx", "in", "./in/HMM.xlsx", "in/../in/HMM.xlsx", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    // The job goes under the path by which the file was first given.
    EXPECT_EQ(lines[0].at("file"), "in/HMM.xlsx");
    EXPECT_EQ(lines.back().at("totals").at("converted"), 1);
    // The log holds one entry as well: the sheet was converted once, not several times with the
    // repeats left out of the report.
    EXPECT_EQ(ratedesk::test::textLines(ratedesk({"log"}).out).size(), 1u);
}

// Excel's lock files and the files macOS leaves beside a sheet are no sheets.
TEST_F(BatchOutputCollisions, LockFilesAndMacOsCompanionsAreLeftOut) {
    copyIn("hyundai/hyundai_rates.xlsx", "in/HMM.xlsx");
    // Copies of a good sheet, which would convert if they were read; only their names can keep
    // them out.
    copyIn("hyundai/hyundai_rates.xlsx", "in/~$HMM.xlsx");
    copyIn("hyundai/hyundai_rates.xlsx", "in/._HMM.xlsx");
    const ProgramRun run = ratedesk({"convert", "auto", "in"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<std::string> rows = ratedesk::test::textLines(run.out);
    ASSERT_EQ(rows.size(), 3u) << run.out;
    EXPECT_TRUE(rows[1].starts_with((fs::path("in") / "HMM.xlsx").string())) << rows[1];
    // Left out means not counted either: 0 skipped, unlike our own outputs, which get a row.
    EXPECT_EQ(rows[2], "1 converted, 0 failed, 0 skipped; 21 lines, 0 unresolved");
}

#ifndef _WIN32
// What cannot be read is a row with its cause; the rest converts; exit 1,
// and no usage text: the command was typed right.
TEST_F(BatchOutputCollisions, EntriesThatCannotBeReadAreRowsWithTheirCause) {
    copyIn("hyundai/hyundai_rates.xlsx", "in/HMM.xlsx");
    fs::create_directories(work_ / "in/closed");
    copyIn("hyundai/hyundai_rates.xlsx", "in/closed/inside.xlsx");
    fs::create_directories(work_ / "in/deeper");
    copyIn("hyundai/hyundai_rates.xlsx", "in/deeper/HMM week.xlsx");
    // Opening a FIFO for reading waits until someone writes to it. The program has to see what it
    // is beforehand, or the batch would hang here.
    ASSERT_EQ(mkfifo((work_ / "in/pipe.xlsx").c_str(), 0666), 0);
    fs::create_symlink("gone.xlsx", work_ / "in/dangling.xlsx");
    fs::create_directories(work_ / "elsewhere");
    fs::create_symlink("/dev/null", work_ / "in/device.xlsx");
    // Readable by the user the program runs as, but for the closed folder.
    fs::permissions(root_, fs::perms::all, fs::perm_options::add);
    // Links are passed over because fs::permissions follows them: it would try to change /dev/null
    // itself and fail on the link to nothing.
    for (const auto& entry : fs::recursive_directory_iterator(root_))
        if (!entry.is_symlink())
            fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
    // Comes last, since the loop above would open the folder again, and could not enter it if it
    // were closed earlier.
    fs::permissions(work_ / "in/closed", fs::perms::none);

    struct Case {
        std::vector<std::string> args;
        // In the order expected: by name for what a folder holds, as given for arguments.
        std::vector<std::pair<std::string, std::string>> failed;  // file, cause
        int converted;
    };
    // With --recursive, HMM.xlsx and deeper/HMM week.xlsx convert, which makes 2; inside.xlsx
    // cannot be reached behind the closed folder. In the second case HMM.xlsx is the only good
    // argument, so 1 converts. The same causes must appear whether an entry is found in a folder
    // or named directly.
    const std::vector<Case> cases = {
        {{"in", "--recursive"},
         {{"in/closed", "cannot read the folder: Permission denied"},
          {"in/dangling.xlsx", "a link to nothing"},
          {"in/device.xlsx", "a device, not a file"},
          {"in/pipe.xlsx", "a FIFO (named pipe), not a file"}},
         2},
        {{"in/HMM.xlsx", "in/closed", "in/pipe.xlsx", "/dev/null", "in/dangling.xlsx",
          "no such folder"},
         {{"in/closed", "cannot read the folder: Permission denied"},
          {"in/pipe.xlsx", "a FIFO (named pipe), not a file"},
          {"/dev/null", "a device, not a file"},
          {"in/dangling.xlsx", "a link to nothing"},
          {"no such folder", "no such file or folder"}},
         1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"convert", "auto"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("--json");
        // Permission bits do not stop root, so a test run as root would find the closed folder
        // readable. The program therefore runs as an ordinary user.
        const ProgramRun run = ratedesk(args, {.unprivileged = true});
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_EQ(run.err.find("usage:"), std::string::npos) << run.err;
        std::vector<std::pair<std::string, std::string>> failed;
        for (const json& line : jsonLines(run.out))
            if (line.contains("file") && line.at("outcome") == "failed")
                failed.emplace_back(line.at("file"), line.value("cause", ""));
        // Compares files, causes and order at once, so an entry reported twice or one too many
        // fails as well.
        EXPECT_EQ(failed, c.failed) << run.out;
        EXPECT_EQ(jsonLines(run.out).back().at("totals").at("converted"), c.converted) << run.out;
    }
    // Opens the folder again so that it can be emptied and removed with the rest of the test's
    // files.
    fs::permissions(work_ / "in/closed", fs::perms::all);
}
#endif

}  // namespace
