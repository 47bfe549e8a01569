/*
 * Holds a one-sheet workbook in memory and writes it, alone or with others, as a zipped OOXML
 * package. The setters keep a row's cells sorted by column and store texts and fills once, with
 * cells pointing at them by number. Saving checks the cells first, since the XML code does not;
 * PackageWriter then numbers the texts and fills in use and cuts the sheet into pieces before it
 * writes anything. saveInOrder makes several saves act as one: the files are complete beside their
 * targets before the first rename, and a marker covers the time between renames.
 */
#include "workbook/writer/NewWorkbook.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <string>
#include <vector>

#include "workbook/CellRef.h"
#include "workbook/Files.h"
#include "workbook/WorkbookError.h"
#include "workbook/writer/PackageParts.h"
#include "workbook/writer/ReplacingFile.h"
#include "workbook/writer/ZipWriter.h"

namespace ratedesk::workbook {

namespace {

// The sheet limits of the xlsx format, 2^20 rows by 2^14 columns. A column within them fits the 16
// bits of Cell::col and takes at most three letters (16384 is XFD).
constexpr std::size_t kMaxRows = 1048576;
constexpr std::size_t kMaxCols = 16384;
constexpr std::size_t kMaxTextChars = 32767;
// Styles are numbered in 16 bits, and Excel takes at most 64000 formats.
constexpr std::size_t kMaxFills = 64000;
// About 2 MB of sheet XML per piece: enough pieces to share out, few enough
// that their joints cost nothing.
constexpr std::size_t kCellsPerPiece = 64 * 1024;
// Counted on the raw text, before escaping and tags, so the XML of a piece comes out larger than
// this.
constexpr std::size_t kTextBytesPerPiece = 1024 * 1024;

// Must run before a column is narrowed to 16 bits: 65537 would otherwise turn into column 1 and
// hit the wrong cell.
void checkPosition(std::size_t row, std::size_t col) {
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxCols)
        throw WorkbookError("no cell at row " + std::to_string(row) + ", column " +
                            std::to_string(col) +
                            " (rows run from 1 to 1048576, columns from 1 "
                            "to 16384)");
}

// cellName counts from 0 while this code counts from 1, hence the shift on both.
std::string cellLabel(std::size_t row, std::size_t col) { return cellName(row - 1, col - 1); }

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Number of UTF-8 characters, or nothing when the bytes are not UTF-8.
std::optional<std::size_t> utf8Length(std::string_view text) {
    // Decodes one character per round, and the loop header counts it. The lead byte gives the
    // number of following bytes and the top bits of the code. Leads 0xC0 and 0xC1 could only start
    // overlong two-byte forms, and those above 0xF4 lie past U+10FFFF, so they fall through to the
    // refusal.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++chars) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra;
        std::uint32_t code;
        if (lead < 0x80) {
            extra = 0;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07;
        } else {
            return std::nullopt;
        }
        // The last following byte sits at i + extra, so that index has to exist: a three-byte lead
        // at index 4 needs a size of at least 7.
        if (extra > 0 && i + extra >= text.size()) return std::nullopt;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            // Each following byte adds six bits. E2 82 AC starts as 0x2, becomes 0x82 and ends as
            // 0x20AC, the euro sign.
            code = (code << 6) | (next & 0x3F);
        }
        // Two-byte forms need no test here because their overlong leads were refused above. E0 80
        // 80 decodes to 0, which is below 0x800, and is refused; so are the surrogates D800 to
        // DFFF, which UTF-8 does not allow.
        const bool overlong = (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
        i += extra + 1;
    }
    return chars;
}

// Carriage return is not in the list because appendEscaped writes it as _x000D_, so it never
// reaches the XML as white space.
bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Text as the content of a <t> element. OOXML readers turn "_xHHHH_" into
// the character HHHH, so a literal one gets its underscore escaped; control
// characters other than tab and line feed, U+FFFE and U+FFFF cannot stand
// in XML and are written that way too.
void appendEscaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        // A carriage return is caught here too: an XML parser would turn a bare one into a line
        // feed, while _x000D_ keeps it.
        if (byte < 0x20 && c != '\t' && c != '\n') {
            out += "_x00";
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
            out.push_back('_');
        } else if (byte == 0xEF && i + 2 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                   (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
            // U+FFFE and U+FFFF, which XML does not allow either.
            out += static_cast<unsigned char>(text[i + 2]) == 0xBE ? "_xFFFE_" : "_xFFFF_";
            // With the loop's own step this passes over all three bytes of the character.
            i += 2;
        } else if (c == '_' && i + 6 < text.size() && text[i + 1] == 'x' && isHex(text[i + 2]) &&
                   isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) &&
                   text[i + 6] == '_') {
            // Only the underscore is replaced, 5F being its code, and the rest is copied by the
            // next rounds: _x0041_ becomes _x005F_x0041_. The closing underscore is looked at
            // again as a possible start, so in _x0041_x0042_ both sequences are escaped.
            out += "_x005F_";
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out.push_back(c);
        }
    }
}

// Writes the column letters of a 1-based column; returns the end.
char* putColumn(char* at, std::size_t col) {
    char letters[3];
    int n = 0;
    // Letters are digits 1 to 26 with no zero, so 1 is taken off before each division, and they
    // come out last first. Column 28 gives 27 % 26 = 1, B, then 27 / 26 = 1, A, and is written as
    // AB.
    for (std::size_t c = col; c > 0; c = (c - 1) / 26)
        letters[n++] = static_cast<char>('A' + (c - 1) % 26);
    while (n > 0) *at++ = letters[--n];
    return at;
}

// The caller must leave 32 free bytes at the position. The result is not checked for an error, as
// the shortest form of a double needs at most 24 characters and the integers used here fewer.
template <typename Number>
char* putNumber(char* at, Number value) {
    // Shortest text that reads back to the same double, whatever the locale.
    return std::to_chars(at, at + 32, value).ptr;
}

}  // namespace

// The pointers in texts_ lead into the map of the pool they belong to. A copied map has its own
// keys, so the pointers are rebuilt instead of copied; the ids stay the same, and cells copied
// along with the pool remain right.
TextPool::TextPool(const TextPool& other) : ids_(other.ids_) { index(); }

TextPool& TextPool::operator=(const TextPool& other) {
    // Assigning a pool to itself changes nothing, so the rebuild is skipped.
    if (this != &other) {
        ids_ = other.ids_;
        index();
    }
    return *this;
}

void TextPool::index() {
    // Ids run from 0 to size - 1 without gaps, since add takes the next free one and nothing is
    // ever removed. Every slot therefore gets its pointer, whatever order the map is walked in.
    texts_.assign(ids_.size(), nullptr);
    for (const auto& [text, id] : ids_) texts_[id] = &text;
}

// Returns the id the text already has, or gives it the next one. The lookup takes the view
// directly, so a string is built only for a new text.
std::uint32_t TextPool::add(std::string_view text) {
    if (const auto it = ids_.find(text); it != ids_.end()) return it->second;
    const auto id = static_cast<std::uint32_t>(texts_.size());
    const auto [it, added] = ids_.emplace(std::string(text), id);
    // An unordered_map keeps its keys at the same address when it rehashes, so this pointer
    // outlives later additions.
    texts_.push_back(&it->first);
    return id;
}

// Finds the cell or makes a blank one in its sorted place. The reference holds only until the next
// cell is added or erased, and the caller has to give a new cell a value or a fill, because other
// methods take any stored cell to have one.
NewWorkbook::Cell& NewWorkbook::cellAt(std::size_t row, std::size_t col) {
    checkPosition(row, col);
    if (rows_.size() < row) rows_.resize(row);
    Row& cells = rows_[row - 1];
    const auto column = static_cast<std::uint16_t>(col);
    // Filling a row from left to right ends here each time, without a search or a shift of later
    // cells.
    if (cells.empty() || cells.back().col < column) {
        // Rows are mostly as wide as the one above: one allocation per row.
        if (cells.capacity() == 0 && row >= 2)
            cells.reserve(std::min<std::size_t>(rows_[row - 2].size(), 64));
        cells.push_back(Cell{});
        cells.back().col = column;
        return cells.back();
    }
    // The search cannot reach the end: the last cell's column is at least the wanted one, or the
    // branch above would have returned.
    const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const Cell& c, std::uint16_t k) { return c.col < k; });
    if (it->col == column) return *it;
    Cell added;
    added.col = column;
    return *cells.insert(it, added);
}

// Unlike cellAt this adds nothing and does not throw: a position outside the sheet simply has no
// cell. The column is still tested before it is narrowed, so a huge one cannot wrap round to a
// real cell.
const NewWorkbook::Cell* NewWorkbook::find(std::size_t row, std::size_t col) const {
    if (row < 1 || row > rows_.size() || col < 1 || col > kMaxCols) return nullptr;
    const Row& cells = rows_[row - 1];
    const auto column = static_cast<std::uint16_t>(col);
    const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const Cell& c, std::uint16_t k) { return c.col < k; });
    return it != cells.end() && it->col == column ? &*it : nullptr;
}

void NewWorkbook::clearValue(std::size_t row, std::size_t col) {
    checkPosition(row, col);
    // Clearing below the last stored row must not create rows.
    if (row > rows_.size()) return;
    Row& cells = rows_[row - 1];
    const auto column = static_cast<std::uint16_t>(col);
    const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const Cell& c, std::uint16_t k) { return c.col < k; });
    if (it == cells.end() || it->col != column) return;
    // A filled cell stays as a blank one so that its colour survives. One without a fill is
    // erased, which keeps the rule that a stored cell has a value or a fill; lastRow and the
    // sheet's dimension count on it.
    if (it->fill != 0)
        it->kind = Kind::Blank;
    else
        cells.erase(it);
}

// Returns the pool id of a text, trying the one last written in this column first. Columns 32
// apart share a slot, so 1 and 33 push each other out; that costs a lookup but never gives a wrong
// id, since the texts themselves are compared.
std::uint32_t NewWorkbook::textId(std::size_t col, std::string_view text) {
    std::uint32_t& recent = recentText_[col % recentText_.size()];
    // Zero means the slot is unused, hence ids are kept plus 1. A remembered id stays good after
    // its cell is cleared, because the pool drops no text.
    if (recent != 0 && texts_.at(recent - 1) == text) return recent - 1;
    const std::uint32_t id = texts_.add(text);
    recent = id + 1;
    return id;
}

void NewWorkbook::set(std::size_t row, std::size_t col, const CellValue& value) {
    // A value that is not a double must be a string, or std::get throws.
    if (const double* number = std::get_if<double>(&value))
        setNumber(row, col, *number);
    else
        setText(row, col, std::get<std::string>(value));
}

void NewWorkbook::setText(std::size_t row, std::size_t col, std::string_view text) {
    // Empty text never enters the pool. writeSharedStrings depends on that when it looks at the
    // first and last character.
    if (text.empty()) return clearValue(row, col);
    Cell& cell = cellAt(row, col);
    cell.kind = Kind::Text;
    // textId leaves the rows alone, so the cell reference is still good here.
    cell.text = textId(col, text);
}

// Infinities and NaN are accepted at this point and reported by checkCells when the workbook is
// saved.
void NewWorkbook::setNumber(std::size_t row, std::size_t col, double value) {
    Cell& cell = cellAt(row, col);
    cell.kind = Kind::Number;
    cell.number = value;
}

void NewWorkbook::setFill(std::size_t row, std::size_t col, SolidFill fill) {
    // Tested before the fill is looked up, so that a bad position does not leave an unused fill in
    // the list.
    checkPosition(row, col);
    auto known = std::find(fills_.begin(), fills_.end(), fill);
    if (known == fills_.end()) {
        if (fills_.size() >= kMaxFills)
            throw WorkbookError("more than 64000 different fills in one workbook");
        fills_.push_back(fill);
        known = fills_.end() - 1;
    }
    // Numbered from 1, since 0 in a cell means no fill: the first fill is 1 and the last possible
    // one 64000, which still fits 16 bits.
    cellAt(row, col).fill = static_cast<std::uint16_t>(known - fills_.begin() + 1);
}

std::optional<CellValue> NewWorkbook::value(std::size_t row, std::size_t col) const {
    const Cell* cell = find(row, col);
    if (cell == nullptr || cell->kind == Kind::Blank) return std::nullopt;
    if (cell->kind == Kind::Number) return cell->number;
    return std::string(texts_.at(cell->text));
}

std::optional<SolidFill> NewWorkbook::fill(std::size_t row, std::size_t col) const {
    const Cell* cell = find(row, col);
    if (cell == nullptr || cell->fill == 0) return std::nullopt;
    return fills_[cell->fill - 1];
}

// Searches upwards from the end, because clearing cells can leave empty rows behind the last used
// one.
std::size_t NewWorkbook::lastRow() const {
    for (std::size_t row = rows_.size(); row > 0; --row)
        if (!rows_[row - 1].empty()) return row;
    return 0;
}

// Refuses what the package cannot hold, naming the first offending cell in row order. It has to
// run before writePackage, which would write nan or inf as a number and pass broken UTF-8 through.
void NewWorkbook::checkCells() const {
    enum class Checked : std::uint8_t { No, Good };
    // A text shared by many cells is decoded once; the later cells find it marked. Texts in the
    // pool that no cell uses any more are not looked at, so they cannot stop a save.
    std::vector<Checked> texts(texts_.size(), Checked::No);
    for (std::size_t row = 1; row <= rows_.size(); ++row) {
        for (const Cell& cell : rows_[row - 1]) {
            if (cell.kind == Kind::Number) {
                if (!std::isfinite(cell.number))
                    throw WorkbookError("cell " + cellLabel(row, cell.col) +
                                        " holds a number that is not finite");
            } else if (cell.kind == Kind::Text && texts[cell.text] == Checked::No) {
                const auto chars = utf8Length(texts_.at(cell.text));
                if (!chars)
                    throw WorkbookError("cell " + cellLabel(row, cell.col) +
                                        " holds text that is not UTF-8");
                if (*chars > kMaxTextChars)
                    throw WorkbookError("cell " + cellLabel(row, cell.col) + " holds " +
                                        std::to_string(*chars) + " characters, more than 32767");
                texts[cell.text] = Checked::Good;
            }
        }
    }
}

// Writes the package of one workbook. Texts and styles are numbered in the
// order the cells first use them, row by row, as Excel does.
class PackageWriter {
  public:
    // Only a reference to the book is kept, so the book must stay alive and unchanged until write
    // returns. The numbering is done here because the writing methods merely read it.
    explicit PackageWriter(const NewWorkbook& book) : book_(book) { number(); }

    void write(ByteSink& sink) {
        // Without texts the shared strings part is left out, and the content types and
        // relationships are told so, or they would name a part that is not in the package.
        const bool hasTexts = !sharedTexts_.empty();
        ZipWriter zip(sink);
        zip.add("[Content_Types].xml", package::contentTypes(hasTexts));
        zip.add("_rels/.rels", package::rootRelationships());
        zip.add("xl/_rels/workbook.xml.rels", package::workbookRelationships(hasTexts));
        writeSheet(zip);
        zip.add("xl/workbook.xml", package::workbookXml());
        if (hasTexts) writeSharedStrings(zip);
        zip.add("xl/theme/theme1.xml", package::theme());
        zip.add("xl/styles.xml", package::styles(usedFills_));
        zip.add("docProps/core.xml", package::coreProperties(std::chrono::system_clock::now()));
        zip.add("docProps/app.xml", package::appProperties());
        zip.finish();
    }

  private:
    using Cell = NewWorkbook::Cell;
    using Kind = NewWorkbook::Kind;
    // Marks a text without a shared index; 0 cannot serve, being the index of the first text.
    static constexpr std::uint32_t kUnused = std::numeric_limits<std::uint32_t>::max();

    // One pass over the cells collects what the parts need in advance: the order of texts and
    // fills, the used range, the text count and the places where the pieces begin. Cells holding
    // A, B, A give the shared indexes 0, 1, 0, with 3 text cells and 2 distinct texts.
    void number() {
        const auto& rows = book_.rows_;
        sharedIndex_.assign(book_.texts_.size(), kUnused);
        // One longer than the fills because cells number them from 1. The value 0 means no style
        // given yet, and slot 0 is never set.
        styleIndex_.assign(book_.fills_.size() + 1, 0);
        std::size_t cellsInPiece = 0;
        std::size_t textBytes = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (rows[r].empty()) continue;
            // Pieces break only between rows, so one may run over the limit by part of a row. With
            // 16 cells in each row, 65536 cells are reached after 4096 rows and the next used row
            // opens a new piece.
            if (pieceStarts_.empty() || cellsInPiece >= kCellsPerPiece) {
                pieceStarts_.push_back(r);
                cellsInPiece = 0;
            }
            cellsInPiece += rows[r].size();
            if (firstRow_ == 0) firstRow_ = r + 1;
            lastRow_ = r + 1;
            // A row is sorted by column, so its two ends give its extent.
            firstCol_ = std::min<std::size_t>(firstCol_, rows[r].front().col);
            lastCol_ = std::max<std::size_t>(lastCol_, rows[r].back().col);
            for (const Cell& cell : rows[r]) {
                if (cell.fill != 0 && styleIndex_[cell.fill] == 0) {
                    usedFills_.push_back(book_.fills_[cell.fill - 1]);
                    // Taken after the push, so the first fill in use gets style 1 and style 0
                    // remains for cells without a fill.
                    styleIndex_[cell.fill] = static_cast<std::uint16_t>(usedFills_.size());
                }
                if (cell.kind != Kind::Text) continue;
                ++textCells_;
                if (sharedIndex_[cell.text] != kUnused) continue;
                sharedIndex_[cell.text] = static_cast<std::uint32_t>(sharedTexts_.size());
                // The first text always opens a piece; after that a new one starts once the
                // current piece holds 1 MB of text.
                if (sharedTexts_.empty() || textBytes >= kTextBytesPerPiece) {
                    textPieceStarts_.push_back(sharedTexts_.size());
                    textBytes = 0;
                }
                sharedTexts_.push_back(cell.text);
                textBytes += book_.texts_.at(cell.text).size();
            }
        }
        // Closing ends, so that piece i runs from entry i up to entry i + 1. A sheet without cells
        // has this single entry and therefore no pieces.
        pieceStarts_.push_back(rows.size());
        textPieceStarts_.push_back(sharedTexts_.size());
    }

    std::string dimension() const {
        // An empty sheet still needs a reference, and A1 stands for it. A single used cell is
        // written as B2, a larger range as B2:D9.
        if (firstRow_ == 0) return "A1";
        std::string ref = cellLabel(firstRow_, firstCol_);
        if (firstRow_ != lastRow_ || firstCol_ != lastCol_)
            ref += ":" + cellLabel(lastRow_, lastCol_);
        return ref;
    }

    void writeSheet(ZipWriter& zip) const {
        std::string head(package::kXmlDeclaration);
        head +=
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<dimension ref=\"" +
            dimension() +
            "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
            "<sheetFormatPr defaultRowHeight=\"15\"/>";
        // With no cells the data element closes itself in the head, and the tail must then leave
        // out its end tag.
        const bool empty = firstRow_ == 0;
        head += empty ? "<sheetData/>" : "<sheetData>";
        std::string tail = empty ? "" : "</sheetData>";
        tail +=
            "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
            "header=\"0.3\" footer=\"0.3\"/></worksheet>";
        const std::size_t pieces = pieceStarts_.size() - 1;
        // Each piece builds its own text and only reads the members, so the pieces do not depend
        // on one another. The tests on i also cover a call with i = 0 when there are no pieces:
        // head and tail are written and no rows.
        zip.addInPieces("xl/worksheets/sheet1.xml", pieces, [&](std::size_t i, DeflateSink& out) {
            if (i == 0) out.append(head);
            if (i < pieces) writeRows(pieceStarts_[i], pieceStarts_[i + 1], out);
            if (i + 1 >= pieces) out.append(tail);
        });
    }

    void writeRows(std::size_t begin, std::size_t end, DeflateSink& out) const {
        std::string xml;
        // Rows are gathered up to about 60 KB and then handed on, which leaves some room for the
        // row that crosses that mark. A wider row just makes the string grow.
        xml.reserve(64 * 1024);
        for (std::size_t r = begin; r < end; ++r) {
            const auto& cells = book_.rows_[r];
            if (cells.empty()) continue;
            char digits[32];
            // The row number is turned into digits once and reused in the name of each cell of the
            // row.
            const std::size_t digitCount = putNumber(digits, r + 1) - digits;
            const std::string_view rowNumber(digits, digitCount);
            xml += "<row r=\"";
            xml += rowNumber;
            xml += "\">";
            for (const Cell& cell : cells) {
                // Room for the longest cell: 17 bytes for the name with its quotes, 10 for the
                // style and 36 for a number with its tags make 63. Longer tags or new attributes
                // have to be added to this sum, as nothing checks the end.
                char buffer[96];
                char* at = buffer;
                at = std::copy_n("<c r=\"", 6, at);
                at = putColumn(at, cell.col);
                at = std::copy(rowNumber.begin(), rowNumber.end(), at);
                *at++ = '"';
                if (cell.fill != 0) {
                    at = std::copy_n(" s=\"", 4, at);
                    at = putNumber(at, styleIndex_[cell.fill]);
                    *at++ = '"';
                }
                switch (cell.kind) {
                    case Kind::Blank:
                        at = std::copy_n("/>", 2, at);
                        break;
                    case Kind::Text:
                        at = std::copy_n(" t=\"s\"><v>", 10, at);
                        // The cell's pool id is translated into the shared-string index; the two
                        // differ when texts were added in another order or are no longer used.
                        at = putNumber(at, sharedIndex_[cell.text]);
                        at = std::copy_n("</v></c>", 8, at);
                        break;
                    case Kind::Number:
                        at = std::copy_n("><v>", 4, at);
                        at = putNumber(at, cell.number);
                        at = std::copy_n("</v></c>", 8, at);
                        break;
                }
                xml.append(buffer, at);
            }
            xml += "</row>";
            if (xml.size() >= 60 * 1024) {
                out.append(xml);
                xml.clear();
            }
        }
        out.append(xml);
    }

    void writeSharedStrings(ZipWriter& zip) const {
        std::string head(package::kXmlDeclaration);
        head +=
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
            std::to_string(textCells_) + "\" uniqueCount=\"" + std::to_string(sharedTexts_.size()) +
            "\">";
        // At least 1, as this is called only when there are texts. The last piece can therefore be
        // tested with a plain equality further down.
        const std::size_t pieces = textPieceStarts_.size() - 1;
        zip.addInPieces("xl/sharedStrings.xml", pieces, [&](std::size_t i, DeflateSink& out) {
            if (i == 0) out.append(head);
            std::string xml;
            for (std::size_t k = textPieceStarts_[i]; k < textPieceStarts_[i + 1]; ++k) {
                const std::string_view text = book_.texts_.at(sharedTexts_[k]);
                // Readers may drop white space at the ends of a text unless the element asks for
                // it to be kept.
                const bool preserve = isXmlSpace(text.front()) || isXmlSpace(text.back());
                xml += preserve ? "<si><t xml:space=\"preserve\">" : "<si><t>";
                appendEscaped(xml, text);
                xml += "</t></si>";
                if (xml.size() >= 60 * 1024) {
                    out.append(xml);
                    xml.clear();
                }
            }
            out.append(xml);
            if (i + 1 == pieces) out.append("</sst>");
        });
    }

    const NewWorkbook& book_;
    std::vector<std::size_t> pieceStarts_;    // row indexes; the last is the end
    std::vector<std::uint32_t> sharedIndex_;  // by text id; kUnused for texts no cell holds
    std::vector<std::uint32_t> sharedTexts_;  // text ids in shared-string order
    std::vector<std::size_t> textPieceStarts_;
    std::vector<std::uint16_t> styleIndex_;  // by fill number
    std::vector<SolidFill> usedFills_;
    std::size_t textCells_ = 0;
    std::size_t firstRow_ = 0, lastRow_ = 0;  // 1-based; 0 for no cells
    std::size_t firstCol_ = kMaxCols, lastCol_ = 0;
};

void NewWorkbook::writePackage(ByteSink& sink) const { PackageWriter(*this).write(sink); }

namespace {

// Returned rather than thrown, so that the throw stands in the caller's catch block. The text of
// the cause is kept behind the path.
WorkbookError saveError(const std::filesystem::path& path, const std::exception& cause) {
    return WorkbookError("cannot save " + pathText(path) + ": " + cause.what());
}

}  // namespace

void saveInOrder(std::span<const SaveTarget> targets, const SinkFilter& filter,
                 const std::function<void(std::size_t)>& afterRename) {
    if (targets.empty()) return;
    std::vector<std::filesystem::path> folders;
    for (const SaveTarget& target : targets) {
        // Targets that share a folder list it once, so it is prepared and synced once. The order
        // of the targets is kept, which makes the front entry the first target's folder, where the
        // marker goes.
        std::filesystem::path folder = folderOf(target.path);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    }
    for (const auto& folder : folders) {
        // Unfinished commits go first: their temporary files are still waiting to be renamed and
        // must not be cleared away as leftovers.
        finishInterruptedCommits(folder);
        removeStaleTemporaryFiles(folder);
    }

    // Each workbook is written completely and synced to the disk beside its
    // target before any target is touched.
    const auto stage = [&targets, &filter](std::size_t i) {
        // Runs for several targets at once, so a filter has to bear calls from different threads.
        // Each call works on its own file and hands it back finished but not yet renamed.
        const SaveTarget& target = targets[i];
        try {
            if (target.workbook) target.workbook->checkCells();
            ReplacingFile file(target.path);
            {
                // The inner block ends the filter's sink before the file is finished and moved
                // out, since the sink may still refer to it. A filter that returns nothing lets
                // the bytes go straight to the file.
                const std::unique_ptr<ByteSink> filtered = filter ? filter(file, i) : nullptr;
                ByteSink& sink = filtered ? *filtered : file;
                if (target.workbook)
                    target.workbook->writePackage(sink);
                else
                    sink.write(target.bytes);
            }
            file.finish();
            return file;
        } catch (const WorkbookError& e) {
            throw saveError(target.path, e);
        }
    };
    // Destroyed before anything is thrown past here: each waits for its
    // workbook and removes what it wrote.
    std::vector<std::future<ReplacingFile>> later;
    // The first target is written on the calling thread, so only the others get a task. A task the
    // library defers runs when its result is fetched below.
    for (std::size_t i = 1; i < targets.size(); ++i)
        later.push_back(std::async(std::launch::async | std::launch::deferred,
                                   [&stage, i] { return stage(i); }));
    std::vector<ReplacingFile> staged;
    staged.reserve(targets.size());
    staged.push_back(stage(0));
    // Fetched in target order, and get throws again what the task threw. When several targets
    // fail, the error of the earliest one is reported.
    for (auto& workbook : later) staged.push_back(workbook.get());

    // Looked at only after all files are written, to keep the time between this check and the
    // renames short.
    for (const SaveTarget& target : targets) {
        try {
            checkReplaceable(target.path);
        } catch (const WorkbookError& e) {
            throw saveError(target.path, e);
        }
    }
    // Several renames are marked first, so that a kill between them is
    // finished by the next save into the folder (or the next start there).
    std::filesystem::path marker;
    // A single rename either happened or did not, so one target needs no marker.
    if (staged.size() > 1) {
        std::vector<std::pair<std::filesystem::path, std::filesystem::path>> renames;
        for (const ReplacingFile& file : staged)
            renames.emplace_back(file.temporary(), file.target());
        try {
            marker = writeCommitMarker(folders.front(), renames);
        } catch (const WorkbookError& e) {
            // The first target is named because the marker was to go into its folder. Nothing has
            // been renamed yet.
            throw saveError(targets.front().path, e);
        }
    }
    // Renamed in the order given. One can still fail after the one before
    // went through (a program that takes the name meanwhile, a disk that
    // fails): a rename that replaced a file cannot be undone, so the
    // workbooks before it stay in place alone, as the order promises.
    for (std::size_t i = 0; i < staged.size(); ++i) {
        ReplacingFile& file = staged[i];
        try {
            file.putInPlace();
        } catch (const WorkbookError& e) {
            std::error_code gone;
            // Another save found the marker and finished this commit.
            if (!marker.empty() && !fileExists(file.temporary(), gone)) {
                // The file already stands at its target, so this object lets go of it, and the
                // loop goes on as if the rename had been its own.
                file.forget();
            } else {
                // The rest of the files go with the throw: nothing is left to finish.
                if (!marker.empty()) removeFile(marker, gone);
                throw saveError(file.target(), e);
            }
        }
        if (afterRename) afterRename(i);
    }
    if (!marker.empty()) {
        std::error_code ignored;
        removeFile(marker, ignored);  // else the next save removes it
    }
    for (const auto& folder : folders) {
        try {
            // A rename changes the folder, not the file, so syncing the files earlier does not
            // cover it. The new files are in place by now, which is why this error says they were
            // saved instead of using saveError.
            syncFolder(folder);
        } catch (const WorkbookError& e) {
            throw WorkbookError("the workbooks were saved in " + pathText(folder) +
                                ", but the folder could not be synced to the disk: " + e.what());
        }
    }
}

// A span over one local target, which lives until the call returns. It goes through the same steps
// as a group but writes no marker.
void NewWorkbook::save(const std::filesystem::path& path) const {
    const SaveTarget target{*this, path};
    saveInOrder({&target, 1});
}

}  // namespace ratedesk::workbook
