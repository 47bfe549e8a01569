/*
 * Pins down the INI dialect the application reads and writes, and how it treats the files that
 * hold it. Reading is tested by handing strings to IniFile::parse and comparing with a table of
 * expected values; writing, by feeding the output of withIniValues back through the same parser.
 * With RATEDESK_WITH_QT defined, QSettings has to give the same answers from a file with the same
 * bytes. The remaining tests work on real files through IniFile::read, writeIniValue and
 * updateIniFile, each in a TempFolder of its own. The tests share nothing but the constant case
 * table, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/system/IniFile.h"
#include "tests/support/TempFolder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#ifdef RATEDESK_WITH_QT
#include <QSettings>
#include <QStringList>
#include <QVariant>
#endif

namespace ratedesk {
namespace {

// One INI text and what a single key must give when read from it. Keys are written as
// "section/name", the form that IniFile::value and QSettings::value both take.
struct IniCase {
    // Doubles as the suffix of the test's name once its punctuation is replaced, so two cases must
    // still differ after that: gtest refuses duplicate names.
    const char* what;
    // A plain C string: the text ends at its first NUL, so a case cannot hold one.
    const char* text;
    const char* key;
    // nullopt means the key has no value at all, which is not the same as an empty one:
    // "database_url=" gives "", while "database_url" without '=' gives nullopt.
    std::optional<std::string> value;
};

// What ratedesk.ini and machine.ini held when Qt read them; every case is
// held to QSettings too where the build has Qt.
const IniCase kIniCases[] = {
    {"a plain value", "[joblog]\ndatabase_url=https://x.example/\n", "joblog/database_url",
     "https://x.example/"},
    {"blanks around key and value", "[joblog]\n  database_url  =  spaced value  \n",
     "joblog/database_url", "spaced value"},
    {"an unquoted list comes back joined", "[joblog]\ndatabase_auth=token,with,commas\n",
     "joblog/database_auth", "token,with,commas"},
    {"blanks around list items go", "[joblog]\ndatabase_url = a  ,  b  \n", "joblog/database_url",
     "a,b"},
    {"quoted list items keep theirs", "[joblog]\ndatabase_url=\" a \", \" b \"\n",
     "joblog/database_url", " a , b "},
    {"a quoted comma is no list", "[joblog]\ndatabase_url=\"  quoted, with comma  \"\n",
     "joblog/database_url", "quoted, with comma"},
    {"a trailing comma", "[joblog]\ndatabase_url=a,\n", "joblog/database_url", "a,"},
    {"an empty list item", "[joblog]\ndatabase_url=a,,b\n", "joblog/database_url", "a,,b"},
    {"';' ends the value", "[joblog]\ndatabase_url=x ; c\n", "joblog/database_url", "x"},
    {"a quoted ';' stays", "[joblog]\ndatabase_url=\"x ; c\"\n", "joblog/database_url", "x ; c"},
    {"'#' is text", "[joblog]\ndatabase_url=x # c\n", "joblog/database_url", "x # c"},
    {"comment lines", "; comment\n# hash\n[joblog]\nhistory_days=30\n", "joblog/history_days",
     "30"},
    {"escapes", "[joblog]\ndatabase_url=a\\tb\\\\c\\\"d\\x41\n", "joblog/database_url",
     "a\tb\\c\"dA"},
    {"unknown escapes are dropped", "[joblog]\ndatabase_url=a\\;b\\,c\\qd\n", "joblog/database_url",
     "abcd"},
    {"octal and long hex escapes", "[joblog]\ndatabase_url=a\\101b\\x4a2z\n", "joblog/database_url",
     "aAb\xd2\xa2z"},
    {"a quote inside quotes", "[joblog]\ndatabase_url=\"a\\\"b\"\n", "joblog/database_url", "a\"b"},
    {"quotes in the middle", "[joblog]\ndatabase_url=a \"b c\" d\n", "joblog/database_url",
     "a b cd"},
    {"a continued line", "[joblog]\ndatabase_url=a\\\n   b\n", "joblog/database_url", "a   b"},
    {"a continued line with CRLF", "[joblog]\r\ndatabase_url=cont\\\r\ninued\r\n",
     "joblog/database_url", "continued"},
    {"a backslash at the end", "[joblog]\ndatabase_url=a\\", "joblog/database_url", "a"},
    {"the last of two wins", "[joblog]\ndatabase_url=first\ndatabase_url=second\n",
     "joblog/database_url", "second"},
    {"a section met again",
     "[joblog]\ndatabase_url=1\n[auth]\ndatabase_url=2\n[joblog]\n"
     "database_url=3\n",
     "joblog/database_url", "3"},
    {"sections are case-sensitive", "[JobLog]\ndatabase_url=x\n", "joblog/database_url",
     std::nullopt},
    {"keys are case-sensitive", "[joblog]\nDatabase_URL=x\n", "joblog/database_url", std::nullopt},
    {"a key outside the section", "joblog/database_url=top\n", "joblog/database_url", std::nullopt},
    {"a blank section name", "[ joblog ]\ndatabase_url=sp\n", "joblog/database_url", "sp"},
    {"text after the section", "[joblog] trailing\ndatabase_url=t\n", "joblog/database_url", "t"},
    {"a percent-escaped key", "[joblog]\ndatabase%5Furl=pct\n", "joblog/database_url", "pct"},
    {"a backslash in a key is a slash", "[joblog]\ndata\\base_url=bs\n", "joblog/database_url",
     std::nullopt},
    {"an empty value", "[joblog]\ndatabase_url=\n", "joblog/database_url", ""},
    {"a quoted blank", "[joblog]\ndatabase_url=\" \"\n", "joblog/database_url", ""},
    {"no '='", "[joblog]\ndatabase_url\n", "joblog/database_url", std::nullopt},
    {"a second '='", "[joblog]\ndatabase_url=a=b\n", "joblog/database_url", "a=b"},
    {"tabs", "[joblog]\nhistory_days=\t 12 \t\n", "joblog/history_days", "12"},
    {"Qt's doubled @", "[joblog]\ndatabase_url=@@at\n", "joblog/database_url", "@at"},
    {"Qt's byte array", "[joblog]\ndatabase_url=@ByteArray(bytes)\n", "joblog/database_url",
     "bytes"},
    {"Qt's invalid value", "[joblog]\ndatabase_url=@Invalid()\n", "joblog/database_url",
     std::nullopt},
    {"a UTF-8 byte-order mark before the first section",
     "\xef\xbb\xbf[joblog]\ndatabase_url=https://x.example/\n", "joblog/database_url",
     "https://x.example/"},
    {"the stand-in id as written", "[machine]\nstand_in_id=1a2b3c4d5e6f\n", "machine/stand_in_id",
     "1a2b3c4d5e6f"},
};

// Holds no state; it is there to give TEST_P its parameter type.
class IniFileTest : public testing::TestWithParam<IniCase> {};

// Reads the case's text with the parser and, where Qt is built in, reads the same bytes with
// QSettings, holding both to one expected value. A change to the dialect therefore has to agree
// with Qt as well as with the table.
TEST_P(IniFileTest, ReadsTheValueQtRead) {
    const IniCase& c = GetParam();
    // Both sides are optionals, so a missing key does not pass for an empty value.
    EXPECT_EQ(IniFile::parse(c.text).value(c.key), c.value);
#ifdef RATEDESK_WITH_QT
    const test::TempFolder folder;
    const auto file = folder.path() / "case.ini";
    // Binary mode keeps the bytes as the case gives them; text mode on Windows would add a '\r'
    // before each '\n' and spoil the CRLF case. The unnamed stream closes at the end of the
    // statement, so the file is complete before QSettings opens it.
    std::ofstream(file, std::ios::binary) << c.text;
    const QSettings ini(QString::fromStdString(file.string()), QSettings::IniFormat);
    const QVariant value = ini.value(QString::fromUtf8(c.key));
    std::optional<std::string> qt;
    // An invalid QVariant is how QSettings reports no value, so qt stays nullopt. An unquoted
    // comma makes it return a list, joined here with ',': "a  ,  b" arrives as two items and
    // becomes "a,b". A single string is trimmed, which is why "  quoted, with comma  " is expected
    // without its outer blanks, while the quoted list items " a " and " b " keep theirs.
    if (value.isValid())
        qt = value.type() == QVariant::StringList ? value.toStringList().join(',').toStdString()
                                                  : value.toString().trimmed().toStdString();
    EXPECT_EQ(qt, c.value) << "QSettings reads it otherwise";
#endif
}

INSTANTIATE_TEST_SUITE_P(Cases, IniFileTest, testing::ValuesIn(kIniCases),
                         [](const testing::TestParamInfo<IniCase>& info) {
                             // gtest takes just letters, digits and underscores in these names, so
                             // any other character becomes '_': "a trailing comma" turns into
                             // "a_trailing_comma". The cast matters because std::isalnum is
                             // undefined for a negative char.
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// Qt read the bytes as Latin-1, which turned a UTF-8 value into mojibake.
TEST(IniFile, ReadsUtf8AsUtf8) {
    // The two bytes c3 a9 are one character in UTF-8 and must come back as the same two bytes,
    // neither widened nor re-encoded.
    EXPECT_EQ(
        IniFile::parse("[auth]\nbase_url=https://caf\xc3\xa9.example/\n").value("auth/base_url"),
        "https://caf\xc3\xa9.example/");
}

// Only a regular file of a settings file's size is read: a pipe would block
// the read, a device never end it.
TEST(IniFile, WhatIsNotASmallRegularFileIsRefusedNamingIt) {
    const test::TempFolder folder;
    const auto large = folder.path() / "large.ini";
    // The settings lines come on top of maxFileSize semicolons, so the file is over the limit
    // whatever the constant is. Its start is valid INI, which leaves the size as the one ground
    // for refusal.
    std::ofstream(large) << "[joblog]\nhistory_days=3\n" << std::string(IniFile::maxFileSize, ';');
    const auto small = folder.path() / "small.ini";
    // The same text with a short filler, 24 + 1000 bytes where line ends are single bytes. It
    // shows that the long comment line is not what gets the large file refused.
    std::ofstream(small) << "[joblog]\nhistory_days=3\n" << std::string(1000, ';');
    std::filesystem::create_directory(folder.path() / "folder.ini");
    // A path that must be refused, and the words that must follow that path in the message.
    struct Case {
        std::filesystem::path file;
        const char* why;
    };
    std::vector<Case> cases{{large, "is larger than 64 KiB"},
                            {folder.path() / "folder.ini", "is a folder, not a file"}};
#ifndef _WIN32
    // No process opens this pipe for writing, so an ordinary blocking open for reading would hang
    // the test instead of failing it.
    const auto fifo = folder.path() / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({fifo, "is not a regular file (a pipe, device or socket)"});
    // The device has no end, so reading up to end of file would not finish. Its expected text is
    // shorter than the pipe's because the check compares the start of the message.
    cases.push_back({"/dev/zero", "is not a regular file"});
#endif
    for (const Case& c : cases) {
        // Reaching ADD_FAILURE means the read returned normally. An exception of another type is
        // not caught here, so it fails the test too.
        try {
            IniFile::read(c.file);
            ADD_FAILURE() << c.file << " was read";
        } catch (const IniFileRefused& e) {
            // A position of 0 means the message begins with this text; find gives npos when it is
            // absent. The path must be in it, so that a user can tell which file was refused.
            EXPECT_EQ(
                std::string(e.what()).find("the settings file " + c.file.string() + " " + c.why),
                0u)
                << e.what();
        }
    }
    // The ordinary file beside the refused ones is still read, with its filler taken as a comment.
    EXPECT_EQ(IniFile::read(small).value("joblog/history_days"), "3");
}

TEST(IniFile, AMissingFileHasNoValuesAndAWrittenOneReadsBack) {
    const test::TempFolder folder;
    // A file that does not exist is no error: read returns an object without values instead of
    // throwing IniFileRefused.
    EXPECT_EQ(IniFile::read(folder.path() / "absent.ini").value("machine/stand_in_id"),
              std::nullopt);
    const auto file = folder.path() / "machine.ini";
    std::ofstream(file) << "[machine]\nstand_in_id=old\n";
    // ASSERT rather than EXPECT, since the checks below mean nothing if the write failed.
    ASSERT_TRUE(writeIniValue(file, "machine", "stand_in_id", "abc123"));
    EXPECT_EQ(IniFile::read(file).value("machine/stand_in_id"), "abc123");
    // An exact list, so a temporary or lock file left beside machine.ini fails here.
    EXPECT_EQ(folder.fileNames(), std::vector<std::string>{"machine.ini"});
    // writeIniValue does not make a missing folder and reports the failure by returning false;
    // updateIniFile, tested further down, makes the folders it needs.
    EXPECT_FALSE(writeIniValue(folder.path() / "no-such-folder" / "machine.ini", "machine",
                               "stand_in_id", "1"));
}

// Values the Settings dialog may write: addresses and credentials with
// the characters the INI dialect gives a meaning to.
TEST(IniFile, WrittenValuesReadBackAsTheyWereInQtToo) {
    // The accented word is split into two literals because a hexadecimal escape takes every hex
    // digit that follows: joined, "\xa9" and "a1" would be read as one escape too large for a
    // char.
    const std::string values[] = {
        "https://auth.example.com/",
        "http://127.0.0.1:8080/a;b",  // ';' would start a comment
        "token,with,commas",          // ',' would make a list
        "a=b",
        "quote\"back\\slash",
        "caf\xc3\xa9"
        "a1 \xe2\x82\xac",  // non-ASCII, then hexadecimal digits after it
        "@at",              // Qt's mark of a typed value
        "tab\there",
        "http://[::1]:9/",
        "",
    };
    for (const std::string& value : values) {
        // A named object because the span below merely points at it; it has to outlive the call.
        const IniSetting setting{"joblog/database_auth", value};
        // Starting from an empty text makes withIniValues write the section header as well as the
        // key.
        const std::string text = withIniValues("", std::span(&setting, 1));
        EXPECT_EQ(IniFile::parse(text).value("joblog/database_auth"), value) << text;
#ifdef RATEDESK_WITH_QT
        const test::TempFolder folder;
        const auto file = folder.path() / "written.ini";
        std::ofstream(file, std::ios::binary) << text;
        const QSettings ini(QString::fromStdString(file.string()), QSettings::IniFormat);
        // Unlike the reading cases there is no join: toString() of a list with several items is
        // empty, so a comma written without quotes fails here. For the value "" a missing key
        // would pass this check as well, and the comparison with parse above tells the two apart.
        EXPECT_EQ(ini.value("joblog/database_auth").toString().toStdString(), value)
            << "QSettings reads " << text << " otherwise";
#endif
    }
    // These four bytes are U+1F511, a character beyond U+FFFF. The writer has to throw on it, so a
    // caller passing text a user typed must expect std::invalid_argument.
    const IniSetting beyond{"joblog/database_auth", "\xf0\x9f\x94\x91"};
    EXPECT_THROW(withIniValues("", std::span(&beyond, 1)), std::invalid_argument);
}

// What else a settings file holds stays: comments, other keys and
// sections, line ends; only the values set change.
TEST(IniFile, SettingValuesKeepsTheRestOfTheText) {
    // Whole texts before and after one value is set, compared byte for byte, so a lost blank line
    // or a changed line end counts as a failure.
    struct Case {
        const char* what;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"a value replaced, its comment kept",
         "; set by IT\n[auth]\nbase_url = http://old.example ; the old one\n[robot]\npause=2\n",
         "; set by IT\n[auth]\nbase_url = https://new.example ; the old one\n[robot]\npause=2\n"},
        {"a key added at the end of its section", "[joblog]\nhistory_days=30\n\n[robot]\npause=2\n",
         "[joblog]\nhistory_days=30\ndatabase_url=https://db.example\n\n[robot]\npause=2\n"},
        {"a section added at the end", "[robot]\npause=2\n",
         "[robot]\npause=2\n\n[auth]\nbase_url=https://new.example\n"},
        {"every line of the key", "[auth]\nbase_url=a\n[robot]\np=1\n[auth]\nbase_url=b\n",
         "[auth]\nbase_url=https://new.example\n[robot]\np=1\n[auth]\nbase_url=https://"
         "new.example\n"},
        {"a continued value replaced whole", "[auth]\nbase_url=http://a\\\n  b\nnext=1\n",
         "[auth]\nbase_url=https://new.example\nnext=1\n"},
        {"a last line without its end", "[robot]\npause=2",
         "[robot]\npause=2\n\n[auth]\nbase_url=https://new.example\n"},
        {"CRLF line ends", "[auth]\r\nother=1\r\n",
         "[auth]\r\nother=1\r\nbase_url=https://new.example\r\n"},
        {"the byte-order mark kept", "\xef\xbb\xbf[auth]\nbase_url=x\n",
         "\xef\xbb\xbf[auth]\nbase_url=https://new.example\n"},
        {"an empty file", "", "[auth]\nbase_url=https://new.example\n"},
    };
    for (const Case& c : cases) {
        const std::string text(c.before);
        const bool addsDatabase =
            std::string_view(c.after).find("database_url") != std::string_view::npos;
        const IniSetting setting = addsDatabase
                                       ? IniSetting{"joblog/database_url", "https://db.example"}
                                       : IniSetting{"auth/base_url", "https://new.example"};
        EXPECT_EQ(withIniValues(text, std::span(&setting, 1)), c.after) << c.what;
    }
    // Two keys added to one new section go below one header, in their order.
    const IniSetting two[] = {{"joblog/database_url", "https://db.example"},
                              {"auth/base_url", "https://a.example"},
                              {"joblog/database_auth", "secret"}};
    // Neither section exists yet. The first setting opens [joblog] and the second [auth]; the
    // third goes back under [joblog], so sections follow the order in which they are first needed.
    // A blank line sets each new one off.
    EXPECT_EQ(withIniValues("[robot]\npause=2\n", two),
              "[robot]\npause=2\n\n[joblog]\ndatabase_url=https://db.example\n"
              "database_auth=secret\n\n[auth]\nbase_url=https://a.example\n");
    // With both headers present no blank line is added: the two joblog keys follow x=1 and stop
    // before [auth], and base_url goes below the empty last section.
    EXPECT_EQ(withIniValues("[joblog]\nx=1\n[auth]\n", two),
              "[joblog]\nx=1\ndatabase_url=https://db.example\ndatabase_auth=secret\n"
              "[auth]\nbase_url=https://a.example\n");
}

// The file is replaced whole through one beside it: a reader never sees
// half of it, and nothing is left beside it.
TEST(IniFile, AnUpdatedFileKeepsTheRestAndIsMadeWithItsFolder) {
    const test::TempFolder folder;
    // Neither "config" nor "ratedesk" exists yet, so the update has to make both levels before it
    // can write.
    const auto file = folder.path() / "config" / "ratedesk" / "ratedesk.ini";
    const IniSetting settings[] = {{"auth/base_url", "https://auth.example"},
                                   {"joblog/database_auth", "s3cret;x"}};
    updateIniFile(file, settings);
    EXPECT_EQ(IniFile::read(file).value("auth/base_url"), "https://auth.example");
    // The ';' would start a comment if it were written without protection, and the value would
    // come back as "s3cret".
    EXPECT_EQ(IniFile::read(file).value("joblog/database_auth"), "s3cret;x");
#ifndef _WIN32
    // It holds a credential: for the user's eyes only.
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode; 0600 is read and write for the owner and
    // nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
#endif
    { std::ofstream(file, std::ios::app) << "[robot]\n; the user's\npause=3\n"; }
    const IniSetting again{"auth/base_url", "https://other.example"};
    // Sets a single key: the credential from the first update and the section appended by hand
    // must both survive the rewrite.
    updateIniFile(file, std::span(&again, 1));
    const IniFile read = IniFile::read(file);
    EXPECT_EQ(read.value("auth/base_url"), "https://other.example");
    EXPECT_EQ(read.value("joblog/database_auth"), "s3cret;x");
    EXPECT_EQ(read.value("robot/pause"), "3");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        names.push_back(entry.path().filename().string());
    // Lists the settings file's own folder, where a staged or lock file would lie.
    EXPECT_EQ(names, std::vector<std::string>{"ratedesk.ini"});

    // What cannot be read as settings is not written over.
    const auto folderInTheWay = folder.path() / "ratedesk.ini";
    std::filesystem::create_directory(folderInTheWay);
    // A folder stands where the file should be. The update has to fail with the same exception as
    // a read.
    EXPECT_THROW(updateIniFile(folderInTheWay, std::span(&again, 1)), IniFileRefused);
    EXPECT_TRUE(std::filesystem::is_directory(folderInTheWay));
}

}  // namespace
}  // namespace ratedesk
