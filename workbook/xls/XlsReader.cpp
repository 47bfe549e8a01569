#include "workbook/xls/XlsReader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "workbook/CellRef.h"
#include "workbook/WorkbookError.h"
#include "workbook/xls/Biff.h"
#include "workbook/xls/Codepage.h"
#include "workbook/xls/CompoundFile.h"

namespace ratedesk::workbook::xls {

namespace {

constexpr std::uint8_t kWorksheetType = 0;  // BOUNDSHEET type: worksheet (or dialog)
constexpr std::uint16_t kGlobalsSubstream = 0x0005;
constexpr std::uint16_t kWorkspaceSubstream = 0x0100;

// The view points into the error's own message, so it must be copied before the error goes away.
std::string_view detailOf(const DamagedWorkbook& error) {
    constexpr std::string_view kPrefix = "damaged workbook: ";
    std::string_view what = error.what();
    if (what.starts_with(kPrefix)) what.remove_prefix(kPrefix.size());
    return what;
}

std::string sheetLabel(std::string_view name) { return "sheet \"" + std::string(name) + "\""; }

// BIFF version (2, 3, 4, 5 or 8) of a BOF record. streamHint is the version
// the stream's name implies, for BOFs that leave their version field empty.
int biffVersion(const Record& bof, int streamHint) {
    switch (bof.id) {
        case record::kBofBiff2:
            return 2;
        case record::kBofBiff3:
            return 3;
        case record::kBofBiff4:
            return 4;
        default:
            break;
    }
    // BIFF2 to BIFF4 are known by their record id alone, but BIFF5 and BIFF8 share one id and
    // differ only in this version field.
    if (bof.data.size() < 2) return streamHint;
    switch (const std::uint16_t version = le16(bof.data.data())) {
        case 0x0600:
            return 8;
        case 0x0500:
            return 5;
        case 0x0000:
            return streamHint;  // left empty by some writers
        default:
            throw DamagedWorkbook("unknown BIFF version " + std::to_string(version) +
                                  " in the first BOF record");
    }
}

struct SheetEntry {
    std::size_t offset = 0;
    std::string name;
    Bytes rawName;  // BIFF5: decoded once the CODEPAGE is known
};

// Holds what the records of one stream share. readGlobals has to finish before readSheet, since
// sheets_ and sst_ come from it; a bare sheet has no globals and picks up its code page and date
// system from its own records in readCells.
class BiffReader {
  public:
    BiffReader(Bytes stream, int version)
        : stream_(stream), biff_(version), pool_(std::make_shared<StringPool>()) {
        // Index 0 is a real pool index, the one used for empty text, so unset entries need another
        // value.
        errorIndex_.fill(kNoIndex);
    }

    Workbook readWorkbook(RecordReader& records);
    Workbook readBareSheet(RecordReader& records);

  private:
    static constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;

    void readGlobals(RecordReader& records);
    void readSst(Bytes first, RecordReader& records);
    Sheet readSheet(const SheetEntry& entry, std::size_t end, std::vector<std::string>& merged);
    void readCells(RecordReader& records, SheetBuilder& sheet, std::vector<std::string>& merged);
    // The cells a sheet's records will store, found by hopping over record
    // headers only, so the cell store is allocated once at its final size.
    // The hop stops at `end` (where the next sheet starts); a record that
    // runs across it throws.
    std::size_t countCells(RecordReader records,
                           std::size_t end = static_cast<std::size_t>(-1)) const;
    void readMerged(Bytes data, std::vector<std::string>& merged);
    // Reads the text of a STRING record and its CONTINUE records.
    void readStringRecord(Bytes data, RecordReader& records, std::string& out);
    void putFormula(const Record& r, std::size_t resultOffset, SheetBuilder& sheet,
                    std::optional<std::pair<std::size_t, std::size_t>>& pendingString);
    void putError(SheetBuilder& sheet, std::size_t row, std::size_t col, std::uint8_t code);

    Bytes stream_;
    int biff_;
    Codepage codepage_ = Codepage::fromId(1252);
    DateSystem dateSystem_ = DateSystem::Excel1900;
    std::shared_ptr<StringPool> pool_;
    std::vector<std::uint32_t> sst_;  // SST index -> pool index
    std::vector<SheetEntry> sheets_;
    std::array<std::uint32_t, 256> errorIndex_{};
    std::string text_;  // scratch for one cell's text
};

[[noreturn]] void tooShort(const Record& r) {
    throw DamagedWorkbook("record " + recordIdText(r.id) + " at offset " +
                          std::to_string(r.offset) + " is too short (" +
                          std::to_string(r.data.size()) + " bytes)");
}

// Call this before reading fixed offsets of a record, because le16, le32 and leDouble check no
// bounds. The count must cover the last byte read, such as 14 for a double at offset 6.
inline void need(const Record& r, std::size_t bytes) {
    if (r.data.size() < bytes) tooShort(r);
}

Workbook BiffReader::readWorkbook(RecordReader& records) {
    readGlobals(records);
    for (SheetEntry& entry : sheets_)
        if (biff_ < 8) codepage_.append(entry.name, entry.rawName);

    // A sheet's records end where the next sheet's begin. Unbounded, many
    // BOUNDSHEET records pointing into one run of cell records would store
    // those cells once per record, far more than the file's bytes hold.
    std::vector<std::size_t> starts;
    starts.reserve(sheets_.size());
    for (const SheetEntry& entry : sheets_) starts.push_back(entry.offset);
    // Only this copy is sorted; sheets_ keeps the order of the BOUNDSHEET records, which becomes
    // the order of the sheets.
    std::sort(starts.begin(), starts.end());
    for (std::size_t i = 1; i < starts.size(); ++i)
        if (starts[i] == starts[i - 1])
            throw DamagedWorkbook("two sheets start at offset " + std::to_string(starts[i]) +
                                  " of the workbook stream");

    std::vector<Sheet> sheets;
    std::vector<std::vector<std::string>> merged;
    sheets.reserve(sheets_.size());
    merged.reserve(sheets_.size());
    for (const SheetEntry& entry : sheets_) {
        // The first start above this one is the end. For sheets at 5000, 2000 and 9000 the ends
        // are 9000, 5000 and the stream size.
        const auto next = std::upper_bound(starts.begin(), starts.end(), entry.offset);
        const std::size_t end = next == starts.end() ? stream_.size() : *next;
        merged.emplace_back();
        sheets.push_back(readSheet(entry, end, merged.back()));
    }
    return Workbook(std::move(sheets), dateSystem_, std::move(merged), WorkbookFormat::Xls);
}

Workbook BiffReader::readBareSheet(RecordReader& records) {
    // BIFF2-BIFF4 worksheet files hold one sheet and no sheet name.
    SheetBuilder sheet("Sheet 1", pool_);
    // countCells takes its own copy of the reader, so records still stands at the first record
    // after the BOF for readCells.
    sheet.reserve(countCells(records));
    std::vector<std::vector<std::string>> merged(1);
    readCells(records, sheet, merged[0]);
    std::vector<Sheet> sheets;
    sheets.push_back(std::move(sheet).build());
    // dateSystem_ is final only after readCells, which may come across a DATEMODE record.
    return Workbook(std::move(sheets), dateSystem_, std::move(merged), WorkbookFormat::Xls);
}

// Collects the settings, sheet offsets and shared strings that the sheets need. Other records are
// passed over, and running out of records ends the globals just like an EOF record.
void BiffReader::readGlobals(RecordReader& records) {
    Record r;
    while (records.next(r)) {
        switch (r.id) {
            case record::kEof:
                return;
            case record::kBof:
                return;  // globals without EOF: the sheets are found by offset
            case record::kFilePass:
                throw EncryptedWorkbook();
            case record::kCodepage:
                need(r, 2);
                codepage_ = Codepage::fromId(le16(r.data.data()));
                break;
            case record::kDateMode:
                need(r, 2);
                dateSystem_ =
                    le16(r.data.data()) == 1 ? DateSystem::Excel1904 : DateSystem::Excel1900;
                break;
            case record::kBoundSheet: {
                need(r, 7);
                // Chart, macro and VBA module sheets hold no cells to read.
                if (r.data[5] != kWorksheetType) break;
                SheetEntry entry;
                entry.offset = le32(r.data.data());
                if (biff_ >= 8)
                    readUnicodeString(r.data, 6, 1, entry.name);
                else {
                    const std::size_t length = r.data[6];
                    if (7 + length > r.data.size()) tooShort(r);
                    entry.rawName = r.data.subspan(7, length);
                }
                sheets_.push_back(std::move(entry));
                break;
            }
            case record::kSst:
                if (biff_ >= 8) readSst(r.data, records);
                break;
            default:
                break;
        }
    }
}

void BiffReader::readSst(Bytes first, RecordReader& records) {
    ContinuedReader in(first, records);
    if (in.remaining() < 8) throw DamagedWorkbook("the SST record is too short");
    in.u32();  // total references: a hint only
    const std::uint32_t unique = in.u32();
    // Each string takes at least 3 bytes, so the bytes present bound the count.
    sst_.reserve(std::min<std::size_t>(unique, in.remaining() / 3));
    // Strings beyond the declared count are kept (some writers count wrong);
    // trailing bytes after the declared count that form no string are ignored.
    while (!in.atEnd()) {
        try {
            const std::size_t count = in.u16();
            const std::uint8_t flags = in.u8();
            // Both lengths stand before the characters while the data they describe stand after
            // them, hence the two skips at the end. For five 8-bit characters with flags 0x8 and 2
            // runs, 5 bytes of header and 5 of text are followed by 8 skipped bytes.
            const std::size_t runs = (flags & 0x8) ? in.u16() : 0;
            const std::size_t extra = (flags & 0x4) ? in.u32() : 0;
            std::string text;
            in.chars(count, (flags & 0x1) != 0, text);
            in.skip(runs * 4);
            in.skip(extra);
            // An empty string takes its place too, since LABELSST records refer to strings by
            // position in sst_.
            sst_.push_back(pool_->add(std::move(text)));
        } catch (const DamagedWorkbook& error) {
            if (sst_.size() >= unique) break;
            throw DamagedWorkbook("SST string " + std::to_string(sst_.size()) + ": " +
                                  std::string(detailOf(error)));
        }
    }
}

Sheet BiffReader::readSheet(const SheetEntry& entry, std::size_t end,
                            std::vector<std::string>& merged) {
    try {
        if (entry.offset >= stream_.size())
            throw DamagedWorkbook("its offset " + std::to_string(entry.offset) +
                                  " lies beyond the workbook stream (" +
                                  std::to_string(stream_.size()) + " bytes)");
        RecordReader records(stream_, entry.offset);
        Record bof;
        if (!records.next(bof) || !isBof(bof.id))
            throw DamagedWorkbook("no BOF record at its offset " + std::to_string(entry.offset));
        SheetBuilder sheet(entry.name, pool_);
        // The reader is copied for the count, so it still stands just after the BOF. This pass
        // also throws for a record that crosses end, before any cell is stored.
        sheet.reserve(countCells(records, end));
        // The count has checked that records end at `end` or before.
        RecordReader bounded(stream_.first(std::min(end, stream_.size())), records.offset());
        // The bounded span still begins at the start of the stream, so offsets in error messages
        // stay stream offsets. Cutting it at end also keeps a search for CONTINUE records from
        // reaching the next sheet.
        readCells(bounded, sheet, merged);
        return std::move(sheet).build();
    } catch (const DamagedWorkbook& error) {
        const std::string_view detail = detailOf(error);
        if (detail.starts_with("sheet \"")) throw;
        throw DamagedWorkbook(sheetLabel(entry.name) + ": " + std::string(detail));
    }
}

void BiffReader::putError(SheetBuilder& sheet, std::size_t row, std::size_t col,
                          std::uint8_t code) {
    // An error text is put in the pool at the first use of its code, and later cells with that
    // code reuse the index, in other sheets too because they share the pool. An unknown code reads
    // as #N/A.
    std::uint32_t& index = errorIndex_[code];
    if (index == kNoIndex) {
        const char* text = errorText(code);
        index = pool_->add(text != nullptr ? text : "#N/A");
    }
    sheet.setPooledText(row, col, index);
}

void BiffReader::putFormula(const Record& r, std::size_t resultOffset, SheetBuilder& sheet,
                            std::optional<std::pair<std::size_t, std::size_t>>& pendingString) {
    need(r, resultOffset + 8);
    const std::uint8_t* d = r.data.data();
    const std::size_t row = le16(d);
    const std::size_t col = le16(d + 2);
    const std::uint8_t* result = d + resultOffset;
    // The result is a double unless its top two bytes are both 0xFF, a pattern that as a double is
    // not a number. For 1.0 these bytes are 0xF0 and 0x3F, so it is stored as a number.
    if (result[6] != 0xFF || result[7] != 0xFF) {
        sheet.setNumber(row, col, leDouble(result));
        return;
    }
    // Byte 0 now names the kind of result, and byte 2 holds the value of a boolean or the code of
    // an error. An unknown kind stores nothing.
    switch (result[0]) {
        case 0:
            pendingString.emplace(row, col);
            break;  // text in the STRING record that follows
        case 1:
            sheet.setNumber(row, col, result[2] != 0 ? 1.0 : 0.0);
            break;
        case 2:
            putError(sheet, row, col, result[2]);
            break;
        case 3:
            sheet.setPooledText(row, col, 0);
            break;
        default:
            break;
    }
}

void BiffReader::readStringRecord(Bytes data, RecordReader& records, std::string& out) {
    // Before BIFF8 the text is 8-bit in the code page, with a length of one byte in BIFF2 and two
    // later. BIFF8 text may run on into CONTINUE records, which are then taken from the reader as
    // well.
    if (biff_ < 8) {
        readByteString(data, 0, biff_ == 2 ? 1 : 2, codepage_, out);
        return;
    }
    ContinuedReader in(data, records);
    const std::size_t count = in.u16();
    const std::uint8_t flags = in.u8();
    in.chars(count, (flags & 0x1) != 0, out);
}

void BiffReader::readMerged(Bytes data, std::vector<std::string>& merged) {
    if (data.size() < 2) return;
    const std::size_t count = std::min<std::size_t>(le16(data.data()), (data.size() - 2) / 8);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data.data() + 2 + 8 * i;
        // A range is stored as first row, last row, first column, last column, so 0, 1, 2, 3 spans
        // from row 0, column 2 to row 1, column 3.
        merged.push_back(cellName(le16(p), le16(p + 4)) + ":" + cellName(le16(p + 2), le16(p + 6)));
    }
}

// The next record of the sheet itself, passing over embedded substreams (a
// chart on the sheet); false at the sheet's own EOF, at `end` (where the next
// sheet starts) or at the end of the stream. A record running across `end`
// throws. It returns only outside substreams, so each call starts there.
bool nextOwnRecord(RecordReader& records, Record& r,
                   std::size_t end = static_cast<std::size_t>(-1)) {
    int depth = 0;
    while (records.offset() < end && records.next(r)) {
        if (records.offset() > end)
            throw DamagedWorkbook("record at offset " + std::to_string(r.offset) +
                                  " runs into the next sheet, which starts at offset " +
                                  std::to_string(end));
        if (isBof(r.id)) {
            // Substreams can nest, so their BOF and EOF records are counted in pairs. In BOF,
            // NUMBER, EOF, NUMBER, EOF the first number is passed over, the second is returned,
            // and the last EOF ends the sheet.
            ++depth;
        } else if (r.id == record::kEof) {
            if (depth == 0) return false;
            --depth;
        } else if (depth == 0) {
            return true;
        }
    }
    return false;
}

// The ids and conditions here mirror readCells, so a cell record type added there needs a case
// here. The result serves as a reserve size and can exceed the cells stored, as when a formula has
// an unknown result kind.
std::size_t BiffReader::countCells(RecordReader records, std::size_t end) const {
    std::size_t cells = 0;
    Record r;
    while (nextOwnRecord(records, r, end)) {
        switch (r.id) {
            case record::kMulRk:
                // The data are row, first column, 6 bytes per cell and the last column, so 18
                // bytes hold (18 - 6) / 6 = 2 cells. A record under 6 bytes adds none, and
                // readCells throws for it.
                if (r.data.size() >= 6) cells += (r.data.size() - 6) / 6;
                break;
            case record::kNumber:
            case record::kRk:
            case record::kLabelSst:
            case record::kLabel:
            case record::kRString:
            case record::kBoolErr:
            case record::kFormulaBiff2:
            case record::kFormulaBiff3:
            case record::kFormulaBiff4:
                ++cells;
                break;
            case record::kIntegerBiff2:
            case record::kNumberBiff2:
            case record::kLabelBiff2:
            case record::kBoolErrBiff2:
                if (biff_ == 2) ++cells;
                break;
            default:
                break;
        }
    }
    return cells;
}

void BiffReader::readCells(RecordReader& records, SheetBuilder& sheet,
                           std::vector<std::string>& merged) {
    // Position of a formula whose text result has yet to arrive. It stays set until the STRING
    // record comes or another record shows that there is none.
    std::optional<std::pair<std::size_t, std::size_t>> pendingString;
    Record r;
    while (nextOwnRecord(records, r)) {
        if (pendingString) {
            const auto [row, col] = *pendingString;
            if (r.id == record::kString || (biff_ == 2 && r.id == record::kStringBiff2)) {
                text_.clear();
                readStringRecord(r.data, records, text_);
                sheet.setText(row, col, text_);
                pendingString.reset();
                continue;
            }
            // These may stand between a formula and its STRING record, so the cell keeps waiting.
            if (r.id == record::kShrFmla || r.id == record::kArray || r.id == record::kTable ||
                r.id == record::kContinue)
                continue;
            // A text result without its STRING record reads as empty text.
            sheet.setPooledText(row, col, 0);
            pendingString.reset();
        }

        const std::uint8_t* d = r.data.data();
        // BIFF2 has three attribute bytes after row and column where later versions have a
        // two-byte index, so its values start at 7 and not at 6. The cases here continue with the
        // next record; other ids, such as CODEPAGE, go on to the switch below.
        if (biff_ == 2) {
            switch (r.id) {
                case record::kIntegerBiff2:
                    need(r, 9);
                    sheet.setNumber(le16(d), le16(d + 2), le16(d + 7));
                    continue;
                case record::kNumberBiff2:
                    need(r, 15);
                    sheet.setNumber(le16(d), le16(d + 2), leDouble(d + 7));
                    continue;
                case record::kLabelBiff2:
                    need(r, 8);
                    text_.clear();
                    readByteString(r.data, 7, 1, codepage_, text_);
                    sheet.setText(le16(d), le16(d + 2), text_);
                    continue;
                case record::kBoolErrBiff2:
                    need(r, 9);
                    if (d[8] != 0)
                        putError(sheet, le16(d), le16(d + 2), d[7]);
                    else
                        sheet.setNumber(le16(d), le16(d + 2), d[7] != 0 ? 1.0 : 0.0);
                    continue;
                // Later versions use this id too, with the result at 6, so BIFF2 has to catch it
                // before the common switch.
                case record::kFormulaBiff2:
                    putFormula(r, 7, sheet, pendingString);
                    continue;
                default:
                    break;
            }
        }

        switch (r.id) {
            case record::kNumber:
                need(r, 14);
                sheet.setNumber(le16(d), le16(d + 2), leDouble(d + 6));
                break;
            case record::kRk:
                need(r, 10);
                sheet.setNumber(le16(d), le16(d + 2), decodeRk(le32(d + 6)));
                break;
            case record::kMulRk: {
                need(r, 6);
                const std::size_t row = le16(d);
                const std::size_t firstCol = le16(d + 2);
                const std::size_t count = (r.data.size() - 6) / 6;
                // Each cell is a two-byte format index and a four-byte RK value. With first column
                // 3 and 18 bytes of data, the values at 6 and 12 go to columns 3 and 4.
                for (std::size_t i = 0; i < count; ++i)
                    sheet.setNumber(row, firstCol + i, decodeRk(le32(d + 6 + 6 * i)));
                break;
            }
            case record::kLabelSst: {
                need(r, 10);
                const std::size_t row = le16(d);
                const std::size_t col = le16(d + 2);
                const std::uint32_t index = le32(d + 6);
                // A bare sheet reads no SST, so sst_ is empty there and a LABELSST record throws.
                if (index >= sst_.size())
                    throw DamagedWorkbook("cell " + cellName(row, col) + " names shared string " +
                                          std::to_string(index) + " of " +
                                          std::to_string(sst_.size()));
                sheet.setPooledText(row, col, sst_[index]);
                break;
            }
            case record::kLabel:
            case record::kRString:
                need(r, 8);
                text_.clear();
                if (biff_ >= 8)
                    readUnicodeString(r.data, 6, 2, text_);
                else
                    readByteString(r.data, 6, 2, codepage_, text_);
                sheet.setText(le16(d), le16(d + 2), text_);
                break;
            case record::kBoolErr:
                need(r, 8);
                if (d[7] != 0)
                    putError(sheet, le16(d), le16(d + 2), d[6]);
                else
                    sheet.setNumber(le16(d), le16(d + 2), d[6] != 0 ? 1.0 : 0.0);
                break;
            case record::kFormulaBiff2:
            case record::kFormulaBiff3:
            case record::kFormulaBiff4:
                putFormula(r, 6, sheet, pendingString);
                break;
            case record::kMergedCells:
                readMerged(r.data, merged);
                break;
            case record::kFilePass:
                throw EncryptedWorkbook();
            case record::kCodepage:
                need(r, 2);
                // Applies to text read from here on; cells already stored keep their decoding. In
                // a workbook it also carries over to the sheets read later.
                codepage_ = Codepage::fromId(le16(d));
                break;
            case record::kDateMode:
                need(r, 2);
                // The date system belongs to the whole workbook, so the last record read decides
                // for the sheets before it too.
                dateSystem_ = le16(d) == 1 ? DateSystem::Excel1904 : DateSystem::Excel1900;
                break;
            default:
                break;  // BLANK and MULBLANK carry formatting only
        }
    }
    // A formula at the very end of a sheet may still be waiting for its text.
    if (pendingString) sheet.setPooledText(pendingString->first, pendingString->second, 0);
}

Workbook readBiffStream(Bytes stream, int streamHint) {
    RecordReader records(stream);
    Record bof;
    if (!records.next(bof) || !isBof(bof.id))
        throw DamagedWorkbook("the workbook stream does not start with a BOF record");
    const int version = biffVersion(bof, streamHint);
    // A BOF record without this field gives 0, which matches neither constant, so the stream is
    // read as a single sheet.
    const std::uint16_t substream = bof.data.size() >= 4 ? le16(bof.data.data() + 2) : 0;
    BiffReader reader(stream, version);
    if (version >= 5 && substream == kGlobalsSubstream) return reader.readWorkbook(records);
    if (version <= 4 && substream == kWorkspaceSubstream)
        throw NotAWorkbook("BIFF4 workspace files are not supported");
    return reader.readBareSheet(records);
}

Bytes asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

Workbook readXls(std::string_view bytes) {
    // Without the signature the bytes themselves are the stream, as in BIFF2 to BIFF4 files. The
    // hint of 5 counts only when a BOF of the newer id does not give its version.
    if (!CompoundFile::hasSignature(bytes)) return readBiffStream(asBytes(bytes), 5);
    CompoundFile file(bytes);
    // Encrypted OOXML is a compound file holding the encrypted zip.
    if (file.findRootStream("EncryptedPackage")) throw EncryptedWorkbook();
    int hint = 8;
    // Workbook is looked for first, so it wins in a file that has both streams. The name also sets
    // the version hint, 8 here and 5 for Book.
    auto stream = file.findRootStream("Workbook");
    if (!stream) {
        stream = file.findRootStream("Book");
        hint = 5;
    }
    if (!stream) throw NotAWorkbook("the compound file holds no workbook stream");
    // The stream may be a view into storage, so storage has to live until readBiffStream is done.
    StreamBytes storage;
    return readBiffStream(asBytes(file.readStream(*stream, storage)), hint);
}

}  // namespace ratedesk::workbook::xls
