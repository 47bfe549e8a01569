/*
 * Saves workbooks built cell by cell with NewWorkbook and checks what reached the disk. The checks
 * run from the raw XML parts of the package, through the project's own reader, to openpyxl and
 * LibreOffice where the machine has them. Cells are set with 1-based rows and columns, while the
 * reader and the cell-naming helpers count from 0, so comparisons shift by one. Failure tests also
 * list the folder afterwards, because a refused save must leave the earlier files as they were and
 * add nothing beside them. The round-trip tests take their cells from one shared list or from a
 * formula of row and column, so writing and checking cannot drift apart.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "WriterTestSupport.h"
#include "tests/support/OpenpyxlView.h"
#include "workbook/CellRef.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"
#include "workbook/writer/NewWorkbook.h"

namespace ratedesk::workbook {
namespace {

using test::ScratchFolder;
using test::zipPart;
using ::testing::HasSubstr;
using ::testing::Not;

// Foreground first, then background, as eight hex digits with alpha in front; both are the same
// opaque red here. Where a workbook uses no other fill, the marked cells get style 1, which the
// s="1" in the expected XML relies on.
constexpr SolidFill kMarker{0xFFFF0000, 0xFFFF0000};
constexpr SolidFill kLegend{0x0000FFFF, 0x00008000};

// Raw XML of the first worksheet, so that a test can see how a cell was written and not just what
// a reader makes of it.
std::string sheetXml(const std::filesystem::path& file) {
    return zipPart(file, "xl/worksheets/sheet1.xml").value();
}
std::string stylesXml(const std::filesystem::path& file) {
    return zipPart(file, "xl/styles.xml").value();
}

// The fills go into rows 1 to 3 of one workbook. The search is for a whole patternFill element
// anywhere in the styles part, so the numbers the fills get there do not matter, but the colours,
// their roles and their alpha digits do.
TEST(NewWorkbookFill, SolidFillsComeOutWithTheirColoursInTheirRoles) {
    struct Case {
        SolidFill fill;
        std::string xml;
    };
    const std::vector<Case> cases = {
        {kMarker,
         R"(<patternFill patternType="solid"><fgColor rgb="FFFF0000"/><bgColor rgb="FFFF0000"/></patternFill>)"},
        // Alpha 00 and two different colours: nothing may be swapped or made opaque.
        {kLegend,
         R"(<patternFill patternType="solid"><fgColor rgb="0000FFFF"/><bgColor rgb="00008000"/></patternFill>)"},
        {{0xFF000000, 0xFFFFFFFF},
         R"(<patternFill patternType="solid"><fgColor rgb="FF000000"/><bgColor rgb="FFFFFFFF"/></patternFill>)"},
    };
    ScratchFolder folder;
    NewWorkbook book;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        book.setText(i + 1, 1, "marked");
        book.setFill(i + 1, 1, cases[i].fill);
    }
    const auto file = folder / "fills.xlsx";
    book.save(file);
    const std::string styles = stylesXml(file);
    for (const Case& c : cases) EXPECT_THAT(styles, HasSubstr(c.xml));
}

TEST(NewWorkbookFill, CellsWithTheSameFillShareOneStyle) {
    ScratchFolder folder;
    NewWorkbook book;
    for (std::size_t row = 1; row <= 50; ++row) {
        book.setNumber(row, 2, static_cast<double>(row));
        book.setFill(row, 2, kMarker);
    }
    const auto file = folder / "shared.xlsx";
    book.save(file);
    // Spreadsheet packages begin their fill list with two reserved entries, none and gray125. The
    // 50 marked cells may add just one more, so 2 + 1 = 3; a fill per cell would give 52.
    EXPECT_THAT(stylesXml(file), HasSubstr(R"(<fills count="3">)"));
}

TEST(NewWorkbookFill, AFillWithoutAValueIsWrittenAsABlankFormattedCell) {
    ScratchFolder folder;
    NewWorkbook book;
    book.setText(1, 1, "head");
    book.setFill(2, 2, kMarker);
    book.setText(3, 3, "gone");
    book.setFill(3, 3, kMarker);
    book.setText(3, 3, "");  // empty text empties the cell; its fill stays
    EXPECT_FALSE(book.value(3, 3).has_value());
    EXPECT_EQ(book.fill(3, 3), kMarker);
    const auto file = folder / "blank.xlsx";
    book.save(file);
    const std::string xml = sheetXml(file);
    // A cell element with a style but no type and no v child is a formatted blank. B2 never had a
    // value and C3 lost its text, yet both must come out the same way, with the same style number.
    EXPECT_THAT(xml, HasSubstr(R"(<c r="B2" s="1"/>)"));
    EXPECT_THAT(xml, HasSubstr(R"(<c r="C3" s="1"/>)"));
}

TEST(NewWorkbookText, EmptyTextLeavesNoCell) {
    ScratchFolder folder;
    NewWorkbook book;
    book.setText(1, 1, "kept");
    book.setText(1, 2, "");
    book.setNumber(1, 3, 7);
    book.setText(1, 3, "");  // replaces the number with nothing
    EXPECT_FALSE(book.value(1, 3).has_value());
    const auto file = folder / "empty.xlsx";
    book.save(file);
    const std::string xml = sheetXml(file);
    // The patterns stop right after the reference, so they match a cell with or without a style or
    // type. That makes the two negative checks below strict: B1 and C1 may not appear in any form.
    EXPECT_THAT(xml, HasSubstr(R"(<c r="A1")"));
    EXPECT_THAT(xml, Not(HasSubstr(R"(<c r="B1")")));
    EXPECT_THAT(xml, Not(HasSubstr(R"(<c r="C1")")));
}

// What goes into the package for texts that XML or OOXML would otherwise
// change: surrounding whitespace needs xml:space, "_xHHHH_" is an escape in
// OOXML, control characters cannot appear in XML as they are.
TEST(NewWorkbookText, TextsThatXmlWouldAlterAreEscaped) {
    struct Case {
        std::string text;
        std::string xml;
    };
    // A text that already looks like an escape gets its first underscore escaped: "_x0041_"
    // becomes "_x005F_x0041_", which decodes to the original seven characters and not to "A". The
    // NUL case passes its length, 3 + 1 + 3 = 7, because a string built from the bare literal
    // would end at the NUL. U+FFFD stands beside the two forbidden characters as a neighbour that
    // must pass unchanged.
    const std::vector<Case> cases = {
        {" lead", R"(<t xml:space="preserve"> lead</t>)"},
        {"trail ", R"(<t xml:space="preserve">trail </t>)"},
        {"two\nlines", "<t>two\nlines</t>"},
        {"_x0041_", "<t>_x005F_x0041_</t>"},
        {"bell\x07", "<t>bell_x0007_</t>"},
        {std::string("nul\0end", 7), "<t>nul_x0000_end</t>"},
        {"a&b<c>", "<t>a&amp;b&lt;c&gt;</t>"},
        // U+FFFE and U+FFFF are no XML characters either.
        {"\xEF\xBF\xBEnon\xEF\xBF\xBF", "<t>_xFFFE_non_xFFFF_</t>"},
        {"\xEF\xBF\xBD kept", "<t>\xEF\xBF\xBD kept</t>"},
    };
    ScratchFolder folder;
    NewWorkbook book;
    for (std::size_t i = 0; i < cases.size(); ++i) book.setText(i + 1, 1, cases[i].text);
    const auto file = folder / "texts.xlsx";
    book.save(file);
    const std::string strings = zipPart(file, "xl/sharedStrings.xml").value();
    for (const Case& c : cases) EXPECT_THAT(strings, HasSubstr(c.xml)) << c.text;
}

TEST(NewWorkbookNumber, NumbersAreWrittenWithAllTheirDigits) {
    struct Case {
        double value;
        std::string xml;
    };
    // The expected texts are the shortest digits that read back as the same double, so 0.1 + 0.2
    // needs 17 of them and 150 needs no decimal point. 9007199254740993 is 2^53 + 1, which a
    // double cannot hold: the literal itself already rounds to ...992, so that is the right
    // output.
    const std::vector<Case> cases = {
        {0.1 + 0.2, "<v>0.30000000000000004</v>"},
        {150, "<v>150</v>"},
        {1234.5678, "<v>1234.5678</v>"},
        {9007199254740993.0, "<v>9007199254740992</v>"},
        {1.0 / 3.0, "<v>0.3333333333333333</v>"},
        {-2.5e-300, "<v>-2.5e-300</v>"},
        {std::numeric_limits<double>::max(), "<v>1.7976931348623157e+308</v>"},
    };
    ScratchFolder folder;
    NewWorkbook book;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        book.setNumber(i + 1, 1, cases[i].value);
        book.setFill(i + 1, 1, kMarker);  // a styled number cell too
        book.setText(i + 1, 2, "beside");
    }
    const auto file = folder / "numbers.xlsx";
    book.save(file);
    const std::string xml = sheetXml(file);
    // The reference and the value are matched as one string, for example A2 with s="1" directly
    // followed by 150. A value written to the wrong row, or a number cell given a type attribute
    // after its style, would fail.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_THAT(xml,
                    HasSubstr("<c r=\"A" + std::to_string(i + 1) + "\" s=\"1\">" + cases[i].xml))
            << cases[i].value;
}

TEST(NewWorkbookCheck, CellsThatCannotBeWrittenAreRefused) {
    // Positions are checked when the cell is set, without any save. Rows run from 1 to 1048576 and
    // columns from 1 to 16384; the four throwing calls step just outside a bound, and the last
    // call takes the far corner, which is still allowed.
    EXPECT_THROW(NewWorkbook().setText(0, 1, "x"), WorkbookError);
    EXPECT_THROW(NewWorkbook().setText(1, 0, "x"), WorkbookError);
    EXPECT_THROW(NewWorkbook().setNumber(1048577, 1, 1), WorkbookError);
    EXPECT_THROW(NewWorkbook().setFill(1, 16385, kMarker), WorkbookError);
    EXPECT_NO_THROW(NewWorkbook().setNumber(1048576, 16384, 1));

    struct Case {
        const char* name;
        CellValue value;
        std::string message;
    };
    // Contents, unlike positions, are refused at save time, so setting these values must succeed.
    // "caf\xC3" ends in a lead byte without its continuation byte, and ED A0 80 is a surrogate
    // code point put into three bytes, which UTF-8 does not permit. The last text is one character
    // over the limit of 32767.
    const std::vector<Case> cases = {
        {"nan", std::numeric_limits<double>::quiet_NaN(),
         "cell C7 holds a number that is not finite"},
        {"infinity", -std::numeric_limits<double>::infinity(), "not finite"},
        {"broken UTF-8", std::string("caf\xC3"), "cell C7 holds text that is not UTF-8"},
        {"surrogate", std::string("\xED\xA0\x80"), "not UTF-8"},
        {"too long", std::string(32768, 'a'), "32768 characters, more than 32767"},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        const auto file = folder / "refused.xlsx";
        // The target exists beforehand, so a refused save has something to damage. Both its
        // contents and the folder listing are checked afterwards: the old file stays whole and no
        // temporary file remains next to it.
        test::writeFile(file, "old contents");
        NewWorkbook book;
        // Row 7, column 3 is C7, the name the messages must use.
        book.set(7, 3, c.value);
        try {
            book.save(file);
            ADD_FAILURE() << c.name << " was saved";
        } catch (const WorkbookError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.name;
            EXPECT_THAT(e.what(), HasSubstr(file.string())) << c.name;
        }
        EXPECT_EQ(test::readFile(file), "old contents") << c.name;
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"refused.xlsx"}) << c.name;
    }
    ScratchFolder folder;
    // The other side of the length limit: exactly 32767 characters are accepted, one fewer than
    // the text refused above.
    NewWorkbook longest;
    longest.setText(1, 1, std::string(32767, 'a'));
    longest.setText(2, 1, "\xE2\x82\xAC");  // three bytes, one character
    EXPECT_NO_THROW(longest.save(folder / "longest.xlsx"));
}

TEST(NewWorkbookSave, SavesUnderAnyExtensionAndReplacesAnExistingFile) {
    ScratchFolder folder;
    for (const std::string name : {"out.xlsx", "out_Filled.xls", "no-extension", "two.dots.xls"}) {
        const auto file = folder / name;
        test::writeFile(file, "an older file that is not a workbook at all");
        NewWorkbook book;
        book.setText(1, 1, name);
        book.save(file);
        // These four bytes are the signature of a ZIP local file header. The extension does not
        // choose the format: a name ending in .xls, or one with no extension, gets the same kind
        // of package. The length is the same as that of the prefix taken from the file.
        EXPECT_EQ(test::readFile(file).substr(0, 4), std::string("PK\x03\x04", 4)) << name;
        EXPECT_THAT(zipPart(file, "xl/sharedStrings.xml").value(), HasSubstr(name));
    }
    // No temporary file is left beside them.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"no-extension", "out.xlsx",
                                                          "out_Filled.xls", "two.dots.xls"}));
}

TEST(NewWorkbookSave, AnEmptyWorkbookIsStillAPackage) {
    ScratchFolder folder;
    const auto file = folder / "empty.xlsx";
    NewWorkbook().save(file);
    // With no cells the sheetData element is still written, as an empty one, because a worksheet
    // part must have it.
    EXPECT_THAT(sheetXml(file), HasSubstr("<sheetData/>"));
}

TEST(NewWorkbookSave, AFailedSaveNamesThePathAndLeavesNothingBehind) {
    ScratchFolder folder;
    test::writeFile(folder / "plain-file", "x");
    std::filesystem::create_directory(folder / "a-folder");
    // A file inside the folder makes damage visible: if the failed save cleared or replaced the
    // folder, this file would be gone at the end of the test.
    test::writeFile(folder / "a-folder" / "inside", "y");
    struct Case {
        std::filesystem::path target;
        std::string cause;
    };
    // The targets fail at different stages. A missing parent, or a parent that is a plain file,
    // stops the save before a file can be created there, while the folder as target lets the
    // writing finish and fails at the rename, when a finished temporary file has to be cleaned up.
    const std::vector<Case> cases = {
        {folder / "missing" / "out.xlsx", "No such file or directory"},
#ifdef _WIN32
        // Windows finds no such path rather than a file in the way.
        {folder / "plain-file" / "out.xlsx", "No such file or directory"},
#else
        {folder / "plain-file" / "out.xlsx", "Not a directory"},
#endif
        // Written completely, then the rename over a folder fails.
        {folder / "a-folder", "Is a directory"},
    };
    for (const Case& c : cases) {
        NewWorkbook book;
        book.setText(1, 1, "x");
        try {
            book.save(c.target);
            ADD_FAILURE() << c.target << " was saved";
        } catch (const WorkbookError& e) {
            EXPECT_THAT(e.what(), HasSubstr("cannot save " + c.target.string())) << c.target;
            EXPECT_THAT(e.what(), HasSubstr(c.cause)) << c.target;
        }
    }
    // The listing holds just the two entries made at the start, so neither a temporary file nor a
    // newly created "missing" folder is left.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"a-folder", "plain-file"}));
    EXPECT_EQ(test::readFile(folder / "a-folder" / "inside"), "y");
}

#ifndef _WIN32
// Folder rights are POSIX ones here.
// Root writes anywhere, so as root the save runs in a child that gives up
// its rights first.
TEST(NewWorkbookSave, AReadOnlyFolderFailsAndKeepsTheOldFile) {
    ScratchFolder folder;
    const auto file = folder / "out.xlsx";
    test::writeFile(file, "old");
    using std::filesystem::perms;
    // Read and execute without write: the folder can still be listed and its files opened, but no
    // entry can be created, renamed or removed in it. The rights of out.xlsx itself are left
    // alone, so the failure comes from the folder.
    std::filesystem::permissions(folder.path(), perms::owner_read | perms::owner_exec |
                                                    perms::group_read | perms::group_exec |
                                                    perms::others_read | perms::others_exec);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The group goes first, because after setuid the process is no longer root and could not
        // change its group any more. If either call fails the child leaves with 3, so a run that
        // kept root's rights is not mistaken for a result.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(3);
        NewWorkbook book;
        book.setText(1, 1, "new");
        try {
            book.save(file);
        } catch (const WorkbookError& e) {
            const std::string message = e.what();
            const bool named = message.find(file.string()) != std::string::npos &&
                               message.find("Permission denied") != std::string::npos;
            // The child reports through its exit code: 0 when the message has both the path and
            // the cause, 2 when it lacks one. It leaves with _exit so that it neither runs the
            // remaining tests nor destroys its copy of the ScratchFolder, which belongs to the
            // parent.
            _exit(named ? 0 : 2);
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code to read, so this has to hold before WEXITSTATUS
    // is used.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved anyway, 2: the message lacks path or cause";
    EXPECT_EQ(test::readFile(file), "old");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.xlsx"});
}
#endif

// Values that cover what rate sheets hold, and what XML makes hard.
struct WrittenCell {
    std::size_t row;  // 1-based
    // Also 1-based. The reader and columnName count columns from 0, so the tests subtract 1 from
    // it.
    std::size_t col;
    CellValue value;
};

// Each value has its own way of going wrong: -0.0 can lose its sign, 5e-324 is the smallest
// positive double, and a bare carriage return would be turned into a line feed by an XML parser.
// Row 5 is absent and E6 is the sole cell of row 6, which makes the sheet 6 rows by 5 columns. The
// NUL text gives its length, 3 + 1 + 6 = 10.
std::vector<WrittenCell> roundTripCells() {
    return {
        {1, 1, std::string("Origin")},
        {1, 2, 150.0},
        {1, 3, 0.1 + 0.2},
        {1, 4, -0.0},
        {2, 1, std::string(" leading and trailing ")},
        {2, 2, std::string("two\nlines\r\nthree")},
        {2, 3, std::string("tab\there")},
        {2, 4, std::string("\xE5\x8F\xB0\xE5\x8C\x97 S\xC3\xA3o Paulo \xE2\x82\xAC")},
        {3, 1, std::string("_x0041_ stays")},
        {3, 2, std::string("ctrl\x01\x1F")},
        {3, 3, 5e-324},
        {3, 4, 1e300},
        {4, 1, std::string("nul\0inside", 10)},
        {4, 2, std::string("   ")},
        {4, 3, std::string("\xEF\xBF\xBFnonchar\xEF\xBF\xBE")},
        {4, 4, 44197.0},
        {6, 5, std::string("after a gap")},
    };
}

NewWorkbook roundTripBook() {
    NewWorkbook book;
    for (const WrittenCell& cell : roundTripCells()) book.set(cell.row, cell.col, cell.value);
    // A2 has a text as well as the fill, while A5 stands in a row without values. The fill tests
    // below look at exactly these two cells.
    book.setFill(2, 1, kMarker);
    book.setFill(5, 1, kMarker);  // fill only
    return book;
}

TEST(NewWorkbookRoundTrip, OurReaderReadsBackTheSameValuesAndTypes) {
    ScratchFolder folder;
    for (const std::string name : {"round.xlsx", "round_Filled.xls"}) {
        const auto file = folder / name;
        roundTripBook().save(file);
        const Workbook read = openWorkbook(file);
        ASSERT_EQ(read.sheetCount(), 1u);
        const Sheet& sheet = read.sheet(0);
        EXPECT_EQ(sheet.rows(), 6u);
        EXPECT_EQ(sheet.cols(), 5u);
        // The grid starts as empty texts because that is what the reader must give for a cell
        // without a value. This covers the gaps and also A5, which has a fill but nothing in it.
        std::vector<std::vector<CellValue>> expected(6, std::vector<CellValue>(5, std::string()));
        for (const WrittenCell& cell : roundTripCells())
            expected[cell.row - 1][cell.col - 1] = cell.value;
        for (std::size_t r = 0; r < 6; ++r)
            for (std::size_t c = 0; c < 5; ++c) {
                const CellValue got = sheet.cell(r, c);
                const CellValue& want = expected[r][c];
                // The types are compared first, and a difference ends the test, since the std::get
                // calls below throw when the variant holds the other type.
                ASSERT_EQ(got.index(), want.index()) << name << " row " << r << " col " << c;
                // Numbers are compared by their bits because == treats -0.0 and 0.0 as equal and
                // would miss a lost sign.
                if (isNumber(want))
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(std::get<double>(got)),
                              std::bit_cast<std::uint64_t>(std::get<double>(want)))
                        << name << " row " << r << " col " << c << ": " << std::get<double>(got);
                else
                    EXPECT_EQ(std::get<std::string>(got), std::get<std::string>(want))
                        << name << " row " << r << " col " << c;
            }
    }
}

// A package several times the file's 256 KiB write buffer: every piece of
// it reaches the file, in order, and reads back whole.
TEST(NewWorkbookRoundTrip, AWorkbookLargerThanTheWriteBufferReadsBackWhole) {
    ScratchFolder folder;
    NewWorkbook book;
    // Texts that do not deflate to nothing: each row its own.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    // A small linear congruential generator with a fixed start, so each run writes the same texts.
    // The letter comes from the top five bits, as the low bits of such a generator repeat quickly:
    // a top value of 3 gives 'd', and 27 wraps to 1 and gives 'b'. The state is captured by
    // reference; a copy per row would repeat one text.
    const auto text = [&state] {
        std::string t;
        for (int i = 0; i < 24; ++i) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            t += static_cast<char>('a' + (state >> 59) % 26);
        }
        return t;
    };
    constexpr std::size_t kRows = 40000;
    std::vector<std::string> texts;
    for (std::size_t r = 1; r <= kRows; ++r) {
        texts.push_back(text());
        book.setText(r, 1, texts.back());
        book.setNumber(r, 2, static_cast<double>(r) / 7);
    }
    const auto file = folder / "large.xlsx";
    book.save(file);
    // Guards the premise of the test: the compressed file must exceed 524288 bytes, so the buffer
    // has been filled more than twice. If better compression or fewer rows brought it below that,
    // the checks after it would prove little.
    ASSERT_GT(std::filesystem::file_size(file), 2u * 256 * 1024);
    const Workbook read = openWorkbook(file);
    const Sheet& sheet = read.sheet(0);
    ASSERT_EQ(sheet.rows(), kRows);
    for (std::size_t r = 0; r < kRows; ++r) {
        ASSERT_EQ(sheet.cell(r, 0), CellValue(texts[r])) << r;
        // Exact comparison works because the same division is done again: index r is row r + 1, so
        // index 0 holds 1/7. ASSERT ends the test at the first wrong cell, where EXPECT could
        // report thousands.
        ASSERT_EQ(sheet.cell(r, 1), CellValue(static_cast<double>(r + 1) / 7)) << r;
    }
}

// Texts the writer stores as "_xHHHH_": controls, U+FFFE and U+FFFF.
bool hasEscapedControl(std::string_view text) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xE5 would then be negative and
    // count as a control. Tab and line feed are left out of the test, but carriage return is not,
    // so "two\nlines\r\nthree" counts as escaped.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') return true;
    return text.find("\xEF\xBF\xBE") != std::string_view::npos ||
           text.find("\xEF\xBF\xBF") != std::string_view::npos;
}

bool pythonHasOpenpyxl() {
    return test::runCommand("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null").exitCode == 0;
}

TEST(NewWorkbookRoundTrip, OpenpyxlSeesTheValuesAndTheRedFill) {
    RATEDESK_NEEDS_LINUX_TOOLS();
    if (!pythonHasOpenpyxl()) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl";
    ScratchFolder folder;
    for (const std::string name : {"round.xlsx", "round_Filled.xls"}) {
        const auto file = folder / name;
        roundTripBook().save(file);
        // The view maps a cell name to an array: value, foreground colour, background colour,
        // pattern type. A cell without a value has null in the first place, and one without a fill
        // has null in the last.
        const nlohmann::json view = test::openpyxlView(file);
        for (const WrittenCell& cell : roundTripCells()) {
            // The column goes down by one for columnName while the row stays as it is, so {6, 5}
            // becomes "E6".
            const std::string ref = columnName(cell.col - 1) + std::to_string(cell.row);
            ASSERT_TRUE(view.contains(ref)) << name << " " << ref;
            if (const double* number = std::get_if<double>(&cell.value)) {
                EXPECT_EQ(view[ref][0].get<double>(), *number) << name << " " << ref;
            } else if (hasEscapedControl(std::get<std::string>(cell.value))) {
                continue;  // openpyxl leaves "_x000D_" and the like undecoded, Excel does not
            } else {
                EXPECT_EQ(view[ref][0].get<std::string>(), std::get<std::string>(cell.value))
                    << name << " " << ref;
            }
        }
        const nlohmann::json red = {"FFFF0000", "FFFF0000", "solid"};
        EXPECT_EQ(view["A2"][0], " leading and trailing ") << name;
        EXPECT_EQ(nlohmann::json({view["A2"][1], view["A2"][2], view["A2"][3]}), red) << name;
        EXPECT_EQ(nlohmann::json({view["A5"][0], view["A5"][1], view["A5"][2], view["A5"][3]}),
                  nlohmann::json({nullptr, "FFFF0000", "FFFF0000", "solid"}))
            << name;
        EXPECT_EQ(view["B1"][3], nullptr) << name << ": no fill on unmarked cells";
    }
}

// Unlike Python, which is run from a fixed path, soffice is looked up on the PATH.
bool haveLibreOffice() { return test::runCommand("command -v soffice >/dev/null").exitCode == 0; }

// LibreOffice opens our package and saves it again as it understood it;
// openpyxl then shows what that was.
TEST(NewWorkbookRoundTrip, LibreOfficeSeesTheValuesAndTheRedFill) {
    RATEDESK_NEEDS_LINUX_TOOLS();
    if (!pythonHasOpenpyxl()) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl";
    if (!haveLibreOffice()) GTEST_SKIP() << "no soffice (LibreOffice) on this machine";
    ScratchFolder folder;
    const auto file = folder / "round_Filled.xls";
    roundTripBook().save(file);
    // The converted file keeps the base name and takes the new extension, so it is read from
    // out/round_Filled.xlsx. A folder of its own keeps it apart from the input.
    std::filesystem::create_directory(folder / "out");
    // A profile of its own, so that no other LibreOffice running here interferes.
    const auto result = test::runCommand(
        "soffice -env:UserInstallation=file://" + (folder / "profile").string() +
        " --headless --convert-to xlsx --outdir " + test::shellQuote((folder / "out").string()) +
        " " + test::shellQuote(file.string()) + " >/dev/null 2>&1");
    ASSERT_EQ(result.exitCode, 0);
    const nlohmann::json view = test::openpyxlView(folder / "out" / "round_Filled.xlsx");
    for (const WrittenCell& cell : roundTripCells()) {
        const std::string ref = columnName(cell.col - 1) + std::to_string(cell.row);
        ASSERT_TRUE(view.contains(ref)) << ref;
        // The tolerance is relative, about 1.5e-12 for 150. For 5e-324 and -0.0 the product comes
        // to zero, so those two must match exactly, though the sign of zero is not seen here.
        if (const double* number = std::get_if<double>(&cell.value)) {
            // LibreOffice saves numbers with 15 significant digits.
            EXPECT_NEAR(view[ref][0].get<double>(), *number, std::abs(*number) * 1e-14) << ref;
        } else if (!hasEscapedControl(std::get<std::string>(cell.value))) {
            EXPECT_EQ(view[ref][0].get<std::string>(), std::get<std::string>(cell.value)) << ref;
        }
    }
    // A solid fill shows its foreground; LibreOffice saves a background of its own.
    for (const char* ref : {"A2", "A5"})
        EXPECT_EQ(nlohmann::json({view[ref][1], view[ref][3]}),
                  nlohmann::json({"FFFF0000", "solid"}))
            << ref;
    EXPECT_EQ(view["B1"][3], nullptr);
}

// Big enough that the sheet and the shared strings are each deflated in
// several pieces on several threads: the pieces must join into one entry
// that every reader inflates whole, with the right CRC.
TEST(NewWorkbookRoundTrip, ALargeWorkbookWrittenInPiecesReadsBackWhole) {
    constexpr std::size_t kRows = 30000;
    // Computes a cell from its 1-based position, so the same function fills the workbook and
    // checks both readers without keeping 360000 values. Columns 1 and 5 to 12 repeat four short
    // texts, column 2 never repeats, and columns 3 and 4 are numbers; the shared strings thus hold
    // 30004 texts, most of them long.
    const auto expected = [](std::size_t row, std::size_t col) -> CellValue {
        switch (col) {
            case 1:
                return std::string(row % 3 == 0 ? "CNSGH" : "KRPUS");
            case 2:  // distinct texts, about 1.5 MB of them
                return "line " + std::to_string(row) + " of a long remark that no other line has";
            case 3:
                return static_cast<double>(row) / 7.0;
            case 4:
                return static_cast<double>(row % 5000);
            default:
                return std::string(col % 2 == 0 ? "SEA" : "USD");
        }
    };
    NewWorkbook book;
    for (std::size_t row = 1; row <= kRows; ++row) {
        for (std::size_t col = 1; col <= 12; ++col) book.set(row, col, expected(row, col));
        if (row % 1000 == 0) book.setFill(row, 1, kMarker);
    }
    ScratchFolder folder;
    const auto file = folder / "large_Filled.xls";
    book.save(file);

    const Workbook read = openWorkbook(file);
    const Sheet& sheet = read.sheet(0);
    ASSERT_EQ(sheet.rows(), kRows);
    ASSERT_EQ(sheet.cols(), 12u);
    // Mismatches are counted in full but only the first five are reported by cell name, so a
    // broken join of pieces does not flood the log. The increment stands behind the comparison in
    // the condition and so runs for wrong cells alone.
    std::size_t mismatches = 0;
    for (std::size_t row = 1; row <= kRows; ++row)
        for (std::size_t col = 1; col <= 12; ++col)
            if (sheet.cell(row - 1, col - 1) != expected(row, col) && ++mismatches <= 5)
                ADD_FAILURE() << cellName(row - 1, col - 1);
    EXPECT_EQ(mismatches, 0u);

    RATEDESK_NEEDS_LINUX_TOOLS();
    // The skip comes after the checks with our own reader, so those have run even on a machine
    // without openpyxl.
    if (!pythonHasOpenpyxl()) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl";
    // The script hands openpyxl an open file and not a path, because given a path it refuses the
    // .xls extension. It prints the sheet as one JSON array of rows, which the test indexes from
    // 0.
    const std::string script = R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(open(sys.argv[1], 'rb'), read_only=True).worksheets[0]
print(json.dumps([[c.value for c in row] for row in ws.iter_rows()]))
)";
    const auto result = test::runCommand("/usr/bin/python3 -c " + test::shellQuote(script) + " " +
                                         test::shellQuote(file.string()));
    ASSERT_EQ(result.exitCode, 0);
    const nlohmann::json rows = nlohmann::json::parse(result.output);
    ASSERT_EQ(rows.size(), kRows);
    mismatches = 0;
    for (std::size_t row = 1; row <= kRows; ++row)
        for (std::size_t col = 1; col <= 12; ++col) {
            const nlohmann::json& got = rows[row - 1][col - 1];
            const CellValue want = expected(row, col);
            // The type is asked before the value, since get<double>() throws on a text or a null.
            // A whole number that Python prints without a fraction still passes, as the conversion
            // to double covers integers.
            const bool same = isNumber(want)
                                  ? got.is_number() && got.get<double>() == std::get<double>(want)
                                  : got == std::get<std::string>(want);
            if (!same && ++mismatches <= 5)
                ADD_FAILURE() << "openpyxl " << cellName(row - 1, col - 1);
        }
    EXPECT_EQ(mismatches, 0u);
}

// Converters fill rows in their own orders; texts and styles are numbered by
// where the cells stand, so the package is the same whatever the order.
TEST(NewWorkbookCells, TheOrderOfWritesDoesNotChangeThePackage) {
    struct Write {
        std::size_t row, col;
        CellValue value;
        bool marked;
    };
    std::vector<Write> writes;
    // Gives 240 writes: numbers in the even columns and nine repeating texts in the odd ones. Row
    // 4, column 7 shows both rules: the sum 11 gives the text "t2" (11 % 9) and, being a multiple
    // of 11, a fill.
    for (std::size_t row = 1; row <= 40; ++row)
        for (std::size_t col : {1, 2, 3, 7, 16, 21})
            writes.push_back({row, col,
                              col % 2 == 0 ? CellValue(static_cast<double>(row * col))
                                           : CellValue("t" + std::to_string((row + col) % 9)),
                              (row + col) % 11 == 0});
    const auto write = [](const std::vector<Write>& order) {
        NewWorkbook book;
        for (const Write& w : order) {
            book.set(w.row, w.col, w.value);
            if (w.marked) book.setFill(w.row, w.col, w.col == 7 ? kLegend : kMarker);
        }
        return book;
    };
    // The stable sort keeps rows ascending within a column. Row by row the first new texts are t2,
    // t4, t8; column by column they are t2, t3, t4. Numbering by time of writing would therefore
    // give other indexes in the sheet and another order of shared strings.
    std::vector<Write> columnMajor = writes;
    std::stable_sort(columnMajor.begin(), columnMajor.end(),
                     [](const Write& a, const Write& b) { return a.col < b.col; });
    const std::vector<Write> reversed(writes.rbegin(), writes.rend());

    ScratchFolder folder;
    // The row-by-row file is the reference that the other two orders are compared with, part by
    // part.
    write(writes).save(folder / "rows.xlsx");
    for (const auto& [name, order] :
         {std::pair{"columns.xlsx", columnMajor}, std::pair{"reversed.xlsx", reversed}}) {
        write(order).save(folder / name);
        for (const char* part :
             {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml"})
            EXPECT_EQ(zipPart(folder / name, part), zipPart(folder / "rows.xlsx", part))
                << name << " " << part;
    }
}

TEST(NewWorkbookCells, ALaterWriteReplacesTheValueAndTheFill) {
    NewWorkbook book;
    book.setText(2, 2, "first");
    book.setNumber(2, 2, 12.5);
    EXPECT_EQ(book.value(2, 2), std::optional<CellValue>(12.5));
    book.setText(2, 2, "last");
    EXPECT_EQ(book.value(2, 2), std::optional<CellValue>("last"));
    book.setFill(2, 2, kLegend);
    book.setFill(2, 2, kMarker);
    EXPECT_EQ(book.fill(2, 2), kMarker);
    // A1 gets a number and is then emptied without ever having a fill, so it must vanish
    // altogether: lastRow stays 2, and the saved sheet starts at row 2 with B2 as its whole
    // extent.
    book.setNumber(1, 1, 1);
    book.set(1, 1, std::string());  // empties it: nothing left of the cell
    EXPECT_EQ(book.value(1, 1), std::nullopt);
    EXPECT_EQ(book.lastRow(), 2u);

    ScratchFolder folder;
    const auto file = folder / "replaced.xlsx";
    book.save(file);
    // With t="s" the 0 is an index into the shared strings, so it points to "last", the one text
    // remaining. "first" must not have kept a place there, or the index would be 1.
    EXPECT_THAT(sheetXml(file),
                HasSubstr(R"(<sheetData><row r="2"><c r="B2" s="1" t="s"><v>0</v></c></row>)"));
    EXPECT_THAT(sheetXml(file), HasSubstr(R"(<dimension ref="B2"/>)"));
    // Only the text and the fill that a cell still holds are written.
    EXPECT_THAT(zipPart(file, "xl/sharedStrings.xml").value(),
                HasSubstr(R"(count="1" uniqueCount="1"><si><t>last</t></si></sst>)"));
    const std::string styles = stylesXml(file);
    EXPECT_THAT(styles, HasSubstr(R"(<fills count="3">)"));
    EXPECT_THAT(styles, Not(HasSubstr("0000FFFF")));
}

TEST(NewWorkbookCells, ACopyKeepsItsTextsWhenTheOriginalIsGone) {
    // Held by pointer so that it can be destroyed while the copies live on; a copy still pointing
    // into its texts would then read freed memory.
    auto original = std::make_unique<NewWorkbook>();
    original->setText(1, 1, "Origin");
    original->setText(2, 1, "a text long enough to live outside the string itself");
    NewWorkbook copy = *original;
    NewWorkbook assigned;
    assigned = *original;
    original.reset();
    for (NewWorkbook* book : {&copy, &assigned}) {
        // Repeats the text of row 2 after the original is gone, so the copy has to find it among
        // its own texts. Four text cells then share three distinct texts, which is the count="4"
        // uniqueCount="3" checked below. The loop covers copy construction and copy assignment
        // alike.
        book->setText(3, 1, "a text long enough to live outside the string itself");
        book->setText(4, 1, "new");
        EXPECT_EQ(book->value(1, 1), std::optional<CellValue>("Origin"));
        EXPECT_EQ(book->value(3, 1), book->value(2, 1));
        ScratchFolder folder;
        book->save(folder / "copy.xlsx");
        EXPECT_THAT(zipPart(folder / "copy.xlsx", "xl/sharedStrings.xml").value(),
                    HasSubstr(R"(count="4" uniqueCount="3")"));
    }
}

// Several workbooks are written at once and put in place only when all
// were written: a failure in any puts none of them in place.
TEST(NewWorkbookSaveInOrder, AFailureInAnyPutsNoneInPlace) {
    struct Case {
        const char* name;
        std::vector<bool> writable;  // false: the workbook fails (a NaN in A1)
        std::size_t failed;          // index of the one named in the error; size for none
    };
    const std::vector<Case> cases = {
        {"all good", {true, true, true}, 3},
        {"first fails", {false, true, true}, 0},
        {"second fails", {true, false, true}, 1},
        {"last fails", {true, true, false}, 2},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        std::vector<NewWorkbook> books(c.writable.size());
        std::vector<SaveTarget> targets;
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < books.size(); ++i) {
            // The text sits in A2 and the NaN in A1, so a failing book has valid content too and
            // the error must single out A1.
            books[i].setText(2, 1, "book " + std::to_string(i));
            if (!c.writable[i]) books[i].setNumber(1, 1, std::nan(""));
            const std::string name = "book" + std::to_string(i) + ".xlsx";
            targets.push_back({books[i], folder / name});
            // Names are expected only in the case where nothing fails. Otherwise the list stays
            // empty, and the folder check below then demands that neither a finished workbook nor
            // a temporary file is there.
            if (c.failed == books.size()) expected.push_back(name);
        }
        if (c.failed == books.size()) {
            EXPECT_NO_THROW(saveInOrder(targets)) << c.name;
        } else {
            try {
                saveInOrder(targets);
                ADD_FAILURE() << c.name << ": no failure";
            } catch (const WorkbookError& e) {
                // The message must carry the path of the failing workbook, not that of the first
                // target or of a neighbour that was written without trouble.
                EXPECT_THAT(e.what(), HasSubstr("cannot save " + targets[c.failed].path.string() +
                                                ": cell A1 holds a number that is not finite"))
                    << c.name;
            }
        }
        EXPECT_EQ(folder.entries(), expected) << c.name;
        // Runs just for the case that succeeds, as the list is empty in the others. Cell (1, 0) is
        // A2 counted from 0, and its text shows that each book landed under its own name.
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(openWorkbook(folder / expected[i]).sheet(0).cell(1, 0),
                      CellValue("book " + std::to_string(i)))
                << c.name;
    }
}

}  // namespace
}  // namespace ratedesk::workbook
