// BIFF records of the workbook stream: cell kinds, the SST across CONTINUE
// records, sheet listing, encryption and the ways records can lie.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "dump/SheetDump.h"
#include "tests/workbook/xls/XlsBuilder.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"

namespace ratedesk::workbook::xls::test {
namespace {

// Wraps the stream in a compound file and opens it through the public entry point, so the cases
// here cover the path from container to cell value. Streams that need another stream name, or no
// container at all, call openWorkbookFromMemory themselves.
Workbook read(const std::string& stream) {
    return openWorkbookFromMemory(compoundFile(stream).bytes);
}

// The records become the body of a single worksheet "S", while globals holds workbook-wide records
// such as the SST, DATEMODE or FILEPASS, which belong before any sheet.
Workbook readSheet(const std::string& records, const std::string& globals = {}) {
    return read(WorkbookStream().global(globals).sheet("S", records).bytes());
}

// Looks at the first listed sheet only. Row and column count from 0, as they do in the cell
// records.
CellValue at(const Workbook& book, std::size_t row, std::size_t col) {
    return book.sheet(0).cell(row, col);
}

// Both leading counts, total references and distinct strings, are set to the list's length.
// LABELSST indexes follow the list's order from 0. The table goes into one record without
// CONTINUE, so keep the strings short.
std::string sst(std::initializer_list<std::string_view> strings) {
    std::string data = u32(static_cast<std::uint32_t>(strings.size())) +
                       u32(static_cast<std::uint32_t>(strings.size()));
    for (const auto s : strings) data += unicodeString(s);
    return record(0x00FC, data);
}

// The result must be exactly 8 bytes, from f64 or specialResult. The zeros after it are the flags,
// a reserved field and an expression length of 0: there is nothing to calculate, so the value read
// can only be the stored result.
std::string formula(std::uint16_t row, std::uint16_t col, const std::string& result) {
    return record(0x0006, cell(row, col) + result + u16(0) + u32(0) + u16(0));
}
// A result that is not a number has 0xFFFF in its last two bytes, where a little-endian double
// keeps its sign and exponent. Byte 0 is then the kind: 0 text held in a following STRING, 1
// boolean, 2 error, 3 empty text. Byte 2 carries the boolean or error code and means nothing for
// the other kinds.
std::string specialResult(std::uint8_t type, std::uint8_t value) {
    return u8(type) + u8(0) + u8(value) + u8(0) + u8(0) + u8(0) + u16(0xFFFF);
}

TEST(Biff, EveryCellRecordReadsAsTextOrNumber) {
    // An RK value keeps two flags in its low bits: 1 means divide by 100, 2 means a 30-bit signed
    // integer. So (12345 << 2) | 3 reads as 123.45. Without flag 2 the upper 30 bits are the top
    // of a double, which makes 0x3FF00000 read as 1.0. For the negative case, -8 with flag 2 set
    // shifts right by two, sign kept, to -2.
    const std::string records =
        record(0x0203, cell(0, 0) + f64(1.5)) +                  // NUMBER
        record(0x027E, cell(0, 1) + u32((123u << 2) | 0x2)) +    // RK integer
        record(0x027E, cell(0, 2) + u32((12345u << 2) | 0x3)) +  // RK integer / 100
        record(0x027E, cell(0, 3) + u32(0x3FF00000u)) +          // RK double 1.0
        record(0x027E, cell(0, 4) + u32((static_cast<std::uint32_t>(-8) & ~3u) | 0x2)) +  // -2
        record(0x00BD, u16(1) + u16(0) + u16(15) + u32((7u << 2) | 2) + u16(15) +
                           u32((8u << 2) | 2) + u16(1)) +              // MULRK A2:B2
        record(0x00FD, cell(2, 0) + u32(1)) +                          // LABELSST
        record(0x0204, cell(2, 1) + unicodeString("label")) +          // LABEL
        record(0x00D6, cell(2, 2) + unicodeString("rich") + u16(0)) +  // RSTRING
        record(0x0205, cell(3, 0) + u8(1) + u8(0)) +                   // BOOLERR true
        record(0x0205, cell(3, 1) + u8(0) + u8(0)) +                   // BOOLERR false
        record(0x0205, cell(3, 2) + u8(0x07) + u8(1)) +                // #DIV/0!
        formula(4, 0, f64(2.25)) +                                     // number result
        formula(4, 1, specialResult(0, 0)) +
        record(0x0207, unicodeString("from STRING")) +  // text result
        formula(4, 2, specialResult(1, 1)) +            // boolean result
        formula(4, 3, specialResult(2, 0x2A)) +         // #N/A result
        formula(4, 4, specialResult(3, 0));             // empty text result
    // LABELSST above asks for index 1, so a reader that counted from 1 would show "zero" instead
    // of "one".
    const Workbook book = readSheet(records, sst({"zero", "one"}));
    // Booleans are expected as the numbers 1 and 0, errors as their texts. Positions that no
    // record mentions, such as the third cell of the second row, read as empty text, just like the
    // formula with an empty result.
    const std::vector<std::vector<CellValue>> expected = {
        {1.5, 123.0, 123.45, 1.0, -2.0},        {7.0, 8.0, "", "", ""},
        {"one", "label", "rich", "", ""},       {1.0, 0.0, "#DIV/0!", "", ""},
        {2.25, "from STRING", 1.0, "#N/A", ""},
    };
    // The size checks are fatal because the loop below takes a 5 by 5 sheet for granted.
    ASSERT_EQ(book.sheet(0).rows(), 5u);
    ASSERT_EQ(book.sheet(0).cols(), 5u);
    for (std::size_t r = 0; r < 5; ++r)
        for (std::size_t c = 0; c < 5; ++c)
            EXPECT_EQ(at(book, r, c), expected[r][c]) << r << "," << c;
}

TEST(Biff, ErrorCodesReadAsExcelsTexts) {
    const std::vector<std::pair<std::uint8_t, std::string>> codes = {
        {0x00, "#NULL!"}, {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"}, {0x17, "#REF!"},
        {0x1D, "#NAME?"}, {0x24, "#NUM!"},   {0x2A, "#N/A"}};
    std::string records;
    // Each code takes both routes: row 0 holds it in a BOOLERR, whose last byte 1 marks an error
    // rather than a boolean, and row 1 holds it as a formula's stored result.
    for (std::size_t i = 0; i < codes.size(); ++i) {
        records +=
            record(0x0205, cell(0, static_cast<std::uint16_t>(i)) + u8(codes[i].first) + u8(1));
        records += formula(1, static_cast<std::uint16_t>(i), specialResult(2, codes[i].first));
    }
    const Workbook book = readSheet(records);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(at(book, 0, i), CellValue(codes[i].second));
        EXPECT_EQ(at(book, 1, i), CellValue(codes[i].second));
    }
}

TEST(Biff, BlanksDoNotExtendTheSheetButEmptyTextDoes) {
    const Workbook book =
        readSheet(record(0x0203, cell(0, 0) + f64(1)) + record(0x0201, cell(9, 9)) +  // BLANK
                  record(0x00BE, u16(7) + u16(0) + u16(15) + u16(15) + u16(20)) +
                  formula(2, 3, specialResult(3, 0)));  // "" result
    // The formula at row 2, column 3 alone sets the size, 3 by 4. Had the BLANK at (9, 9) counted,
    // there would be at least 10 rows and 10 columns.
    EXPECT_EQ(book.sheet(0).rows(), 3u);
    EXPECT_EQ(book.sheet(0).cols(), 4u);
    EXPECT_EQ(at(book, 2, 3), CellValue(""));
}

// The SHRFMLA record stands between the FORMULA and its STRING, so the reader has to keep the
// waiting cell in mind across it instead of giving up at the first record that is not a STRING.
TEST(Biff, AFormulaTextSkipsSharedFormulaRecordsAndFollowsContinue) {
    // The STRING's characters are split: 3 compressed ones, then a CONTINUE
    // whose option byte switches to UTF-16 for the rest.
    const std::string records =
        formula(0, 0, specialResult(0, 0)) + record(0x04BC, std::string(10, '\0')) +
        record(0x0207, u16(5) + u8(0) + "abc") + record(0x003C, u8(1) + u16(0x0434) + u16(0x20AC));
    EXPECT_EQ(at(readSheet(records), 0, 0), CellValue("abc\xD0\xB4\xE2\x82\xAC"));
}

// A NUMBER comes where the STRING should be. The waiting cell must end up empty, and the NUMBER
// must still be read as a cell of its own, not swallowed in the search for the text.
TEST(Biff, AFormulaTextWithoutItsStringRecordReadsEmpty) {
    const Workbook book =
        readSheet(formula(0, 0, specialResult(0, 0)) + record(0x0203, cell(0, 1) + f64(3)));
    EXPECT_EQ(at(book, 0, 0), CellValue(""));
    EXPECT_EQ(at(book, 0, 1), CellValue(3.0));
}

// An SST whose strings cross CONTINUE boundaries: inside the characters (with
// a fresh option byte that changes the width), between strings (no option
// byte), and inside rich-text runs and phonetic data (no option byte).
TEST(Biff, SstStringsSplitAcrossContinueRecords) {
    const std::string first = u32(4) + u32(4) +
                              // "Hello" + U+00E9 U+4E2D: 3 compressed chars here...
                              u16(7) + u8(0) + "Hel";
    // The first string has 7 characters, 3 of them already read, so 4 wide ones follow the option
    // byte. In the next string, 0x0C announces both formatting runs and phonetic data. Two runs of
    // 4 bytes make 8, of which only 5 fit here.
    const std::string second = u8(1) + u16('l') + u16('o') + u16(0xE9) + u16(0x4E2D) +
                               // a rich string with 2 runs and 6 bytes of phonetic data
                               u16(2) + u8(0x0C) + u16(2) + u32(6) + "ab" + std::string(5, 'r');
    // The remaining 3 run bytes come first, with no option byte before them. A reader that
    // expected one here would lose a byte and misread everything after it. The 6 phonetic bytes
    // must then be skipped to reach the third string, which has 2 of its 4 characters in this
    // record.
    const std::string third = std::string(3, 'r') + std::string(6, 'p') +
                              // ...and a 16-bit string whose CONTINUE goes back to 8-bit
                              u16(4) + u8(1) + u16(0x3B1) + u16(0x3B2);
    const std::string fourth = u8(0) + "cd" + u16(0) + u8(0);  // and an empty string
    const std::string globals = record(0x00FC, first) + record(0x003C, second) +
                                record(0x003C, third) + record(0x003C, fourth);
    const Workbook book =
        readSheet(record(0x00FD, cell(0, 0) + u32(0)) + record(0x00FD, cell(0, 1) + u32(1)) +
                      record(0x00FD, cell(0, 2) + u32(2)) + record(0x00FD, cell(0, 3) + u32(3)),
                  globals);
    EXPECT_EQ(at(book, 0, 0), CellValue("Hello\xC3\xA9\xE4\xB8\xAD"));
    EXPECT_EQ(at(book, 0, 1), CellValue("ab"));
    // The literal is split because c and d are hex digits and would otherwise be taken into the
    // \xB2 escape.
    EXPECT_EQ(at(book, 0, 2), CellValue("\xCE\xB1\xCE\xB2"
                                        "cd"));
    EXPECT_EQ(at(book, 0, 3), CellValue(""));
}

TEST(Biff, SstCountsAreHintsOnly) {
    // Claims 2^31 strings; two follow. Nothing may be reserved from the count.
    const std::string globals =
        record(0x00FC, u32(0x7FFFFFFF) + u32(0x7FFFFFFF) + unicodeString("a") + unicodeString("b"));
    // Index 1 makes the reader get past the first string, so reading has to go by the data present
    // and stop where the record ends.
    const Workbook book = readSheet(record(0x00FD, cell(0, 0) + u32(1)), globals);
    EXPECT_EQ(at(book, 0, 0), CellValue("b"));
}

TEST(Biff, ListsWorksheetsInOrderAndDropsChartAndMacroSheets) {
    const std::string stream = WorkbookStream()
                                   .sheet("First", record(0x0203, cell(0, 0) + f64(1)))
                                   .sheet("Chart", "", 2)
                                   .sheet("Macro", "", 1)
                                   .sheet("Empty", "")
                                   .bytes();
    const Workbook book = read(stream);
    EXPECT_EQ(book.sheetNames(), (std::vector<std::string>{"First", "Empty"}));
    // Indexes count the kept worksheets: 1 is "Empty", though it is the fourth sheet in the
    // stream.
    EXPECT_EQ(book.sheet(1).rows(), 0u);
}

TEST(Biff, DateModeSelectsThe1904System) {
    EXPECT_EQ(readSheet("", record(0x0022, u16(1))).dateSystem(), DateSystem::Excel1904);
    EXPECT_EQ(readSheet("", record(0x0022, u16(0))).dateSystem(), DateSystem::Excel1900);
}

TEST(Biff, FilePassMeansEncrypted) {
    // The presence of the record has to be enough, since the bytes in it are filler that no
    // password would open.
    EXPECT_THROW(readSheet("", record(0x002F, u16(1) + std::string(52, '\x5A'))),
                 EncryptedWorkbook);
}

TEST(Biff, MergedCellsComeInDocumentOrder) {
    // After the count, each range is first row, last row, first column, last column, all from 0.
    // So 19, 24, 1, 1 gives B20:B25. The range lower in the sheet comes first on purpose: sorted
    // output would fail.
    const Workbook book = readSheet(record(
        0x00E5, u16(2) + u16(19) + u16(24) + u16(1) + u16(1) + u16(0) + u16(0) + u16(0) + u16(3)));
    EXPECT_EQ(book.mergedRanges(0), (std::vector<std::string>{"B20:B25", "A1:D1"}));
}

TEST(Biff, Biff5TextIsDecodedFromItsCodepage) {
    // "Привет" in Windows-1251, in a LABEL and in the sheet name.
    const std::string cyrillic = "\xCF\xF0\xE8\xE2\xE5\xF2";
    // BIFF5 strings are a length and plain bytes, with no option byte, so only the CODEPAGE record
    // in the globals tells how to read them. The 6 bytes become 12 in UTF-8.
    const std::string stream = WorkbookStream(0x0500)
                                   .global(record(0x0042, u16(1251)))
                                   .sheet(cyrillic, record(0x0204, cell(0, 0) + u16(6) + cyrillic))
                                   .bytes();
    const Workbook book = openWorkbookFromMemory(compoundFile(stream, u"Book").bytes);
    const std::string utf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
    EXPECT_EQ(book.sheetNames(), std::vector<std::string>{utf8});
    EXPECT_EQ(at(book, 0, 0), CellValue(utf8));
}

TEST(Biff, ABareBiff4WorksheetIsOneSheet) {
    // BIFF2-BIFF4 files are a single worksheet stream without a compound file.
    const std::string stream = record(0x0409, u16(0) + u16(0x0010) + u16(0)) +
                               record(0x0042, u16(1252)) +
                               record(0x0204, cell(0, 0) + u16(4) + "caf\xE9") +
                               record(0x0203, cell(1, 1) + f64(2)) + eof();
    // The bytes go in directly, without read(), which would wrap them in a compound file.
    const Workbook book = openWorkbookFromMemory(stream);
    // Such a stream has no BOUNDSHEET to name its sheet, so the reader supplies the name.
    EXPECT_EQ(book.sheetNames(), std::vector<std::string>{"Sheet 1"});
    EXPECT_EQ(at(book, 0, 0), CellValue("caf\xC3\xA9"));
    EXPECT_EQ(at(book, 1, 1), CellValue(2.0));
}

// One damaged workbook stream, not yet wrapped in a compound file. The name also becomes part of
// the test's name, so it must be unique and made of letters and digits.
struct StreamFault {
    const char* name;
    std::string stream;
};

// Test output shows a case by its name, not as bytes.
void PrintTo(const StreamFault& f, std::ostream* os) {
    *os << f.name << " (" << f.stream.size() << "-byte stream)";
}

class BiffFault : public testing::TestWithParam<StreamFault> {};

// The container made by read() is well formed, so the exception has to come from reading the
// records. Another exception type fails the case as well.
TEST_P(BiffFault, IsADamagedWorkbook) { EXPECT_THROW(read(GetParam().stream), DamagedWorkbook); }

std::string withTail(const std::string& records) {
    return WorkbookStream().sheet("S", records).bytes();
}

// Globals with sheets "A" and "B" at the given offsets from the start of the
// sheet substreams that follow (body).
std::string twoSheetsAt(std::uint32_t a, std::uint32_t b, const std::string& body) {
    // The offset counts from the start of the whole stream. The two bytes after it make the sheet
    // visible and a worksheet, so neither sheet is dropped as a chart or macro sheet would be.
    const auto boundSheet = [](std::uint32_t offset, std::string_view name) {
        return record(0x0085, u32(offset) + u8(0) + u8(0) + unicodeString(name, true));
    };
    // The final 4 is the EOF record, a bare header. Doubling the size for "A" is right only while
    // both names have the same length, and the placeholder offset 0 does no harm because the field
    // has a fixed width.
    const auto globalsSize =
        static_cast<std::uint32_t>(bof(0x0005).size() + 2 * boundSheet(0, "A").size() + 4);
    // The globals' size turns the offsets within body into offsets within the stream.
    return bof(0x0005) + boundSheet(globalsSize + a, "A") + boundSheet(globalsSize + b, "B") +
           eof() + body;
}

// Sheet B's BOUNDSHEET points at a BOF hidden inside a record of sheet A, so
// that both sheets would read A's cells: one file's cells stored once per sheet.
std::string sheetRunningIntoTheNext() {
    const std::string number = record(0x0203, cell(0, 0) + f64(1));
    const std::string hidden = record(0x1234, bof(0x0010));
    const std::string body = bof(0x0010) + hidden + number + eof();
    // B's offset skips A's BOF and the 4-byte header of the hiding record, landing on the inner
    // BOF. From there B reads as a well-formed sheet with a BOF, the NUMBER and an EOF, so only
    // the overlap with A gives the fault away.
    return twoSheetsAt(0, static_cast<std::uint32_t>(bof(0x0010).size() + 4), body);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BiffFault,
    testing::Values(
        StreamFault{"FirstRecordNotBof", record(0x1234, "") + withTail("")},
        StreamFault{"RecordLongerThanItsStream",
                    withTail(u16(0x0203) + u16(0xFFFF) + std::string(20, '\0'))},
        StreamFault{"BoundSheetOffsetBeyondTheStream",
                    WorkbookStream().sheet("S", "").bytes(0x7FFFFFF0)},
        StreamFault{"BoundSheetOffsetMidRecord", WorkbookStream().sheet("S", "").bytes(7)},
        StreamFault{"LabelSstIndexOutOfRange",
                    withTail(record(0x00FD, cell(0, 0) + u32(0xFFFFFF)))},
        StreamFault{"CellRecordTooShort", withTail(record(0x0203, cell(0, 0)))},
        StreamFault{"LabelLongerThanItsRecord",
                    withTail(record(0x0204, cell(0, 0) + u16(500) + u8(0) + "ab"))},
        StreamFault{"SstStringLongerThanTheSst",
                    WorkbookStream()
                        .global(record(0x00FC, u32(1) + u32(1) + u16(65535) + u8(0) + "ab"))
                        .bytes()},
        StreamFault{"ColumnBeyondTheSheetLimits",
                    withTail(record(0x0203, cell(0, 0xFFFF) + f64(1)))},
        StreamFault{"UnknownBiffVersion", WorkbookStream(0x0123).sheet("S", "").bytes()},
        StreamFault{"TwoSheetsAtOneOffset",
                    twoSheetsAt(0, 0, bof(0x0010) + record(0x0203, cell(0, 0) + f64(1)) + eof())},
        StreamFault{"SheetRunningIntoTheNext", sheetRunningIntoTheNext()}),
    [](const testing::TestParamInfo<StreamFault>& info) { return std::string(info.param.name); });

TEST(Biff, HugeDimensionsAreIgnored) {
    // DIMENSIONS claims 0xFFFFFFFF rows and 0xFFFF columns. The size must come from the one cell
    // at (1, 1), giving 2 by 2, and nothing may be allocated from the claim.
    const Workbook book =
        readSheet(record(0x0200, u32(0) + u32(0xFFFFFFFF) + u16(0) + u16(0xFFFF) + u16(0)) +
                  record(0x0203, cell(1, 1) + f64(5)));
    EXPECT_EQ(book.sheet(0).rows(), 2u);
    EXPECT_EQ(book.sheet(0).cols(), 2u);
}

TEST(Biff, ANonFiniteNumberDumpsAsNaN) {
    const Workbook book = readSheet(record(0x0203, cell(0, 0) + f64(std::nan(""))));
    // The dump is compared as text, because a NaN equals nothing, itself included.
    EXPECT_EQ(dumpSheet(book, 0, true)["cells"][0][0], "NaN");
}

}  // namespace
}  // namespace ratedesk::workbook::xls::test
