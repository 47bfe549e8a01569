#include "workbook/writer/NewWorkbook.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "workbook/CellRef.h"
#include "workbook/WorkbookError.h"

namespace ratedesk::workbook {

namespace {

constexpr std::size_t kMaxRows = 1048576;
constexpr std::size_t kMaxCols = 16384;
constexpr std::size_t kMaxTextChars = 32767;

void checkPosition(std::size_t row, std::size_t col) {
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxCols)
        throw WorkbookError("no cell at row " + std::to_string(row) + ", column " +
                            std::to_string(col) +
                            " (rows run from 1 to 1048576, columns from 1 "
                            "to 16384)");
}

std::string cellLabel(std::size_t row, std::size_t col) { return cellName(row - 1, col - 1); }

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Number of UTF-8 characters, or nothing when the bytes are not UTF-8.
std::optional<std::size_t> utf8Length(std::string_view text) {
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
        if (extra > 0 && i + extra >= text.size()) return std::nullopt;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            code = (code << 6) | (next & 0x3F);
        }
        const bool overlong = (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
        i += extra + 1;
    }
    return chars;
}

// OOXML readers turn "_xHHHH_" into the character HHHH, so a literal one is
// written with its underscore escaped. NUL cannot pass through the C string
// interface; other control characters are escaped by libxlsxwriter itself.
std::string escapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0') {
            out += "_x0000_";
        } else if (c == '_' && i + 6 < text.size() && text[i + 1] == 'x' && isHex(text[i + 2]) &&
                   isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) &&
                   text[i + 6] == '_') {
            out += "_x005F_";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// libxlsxwriter prints numbers with 16 significant digits, which loses the
// last bit of many doubles; the sheet part is patched with these instead.
std::string exactNumberText(double value) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

// Whether libxlsxwriter's own 16-digit text reads back to the same double.
bool printsExactly(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.16G", value);
    return std::strtod(text, nullptr) == value;
}

std::string argbText(std::uint32_t argb) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(argb));
    return text;
}

// Each distinct fill is handed to libxlsxwriter with two stand-in RGB colours
// (it can write neither an alpha channel nor, for solid fills, the colours in
// the roles given: it swaps them). The styles part is then rewritten with the
// real ARGB colours in their roles.
constexpr lxw_color_t placeholderColour(std::size_t fillIndex, bool background) {
    return static_cast<lxw_color_t>(2 * fillIndex + (background ? 2 : 1));
}

struct Placeholder {
    std::size_t fillIndex;
    bool background;
};

std::optional<Placeholder> decodePlaceholder(std::string_view rgb, std::size_t fillCount) {
    if (rgb.size() != 8 || !rgb.starts_with("FF")) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(rgb.data() + 2, rgb.data() + 8, value, 16);
    if (ec != std::errc() || end != rgb.data() + 8 || value == 0) return std::nullopt;
    const Placeholder p{(value - 1) / 2, (value - 1) % 2 == 1};
    if (p.fillIndex >= fillCount) return std::nullopt;
    return p;
}

[[noreturn]] void packageFault(const std::string& what) {
    throw WorkbookError("the written workbook is not as expected: " + what);
}

std::string rewriteFills(std::string_view styles, const std::vector<SolidFill>& fills) {
    constexpr std::string_view open = "<patternFill patternType=\"solid\">";
    constexpr std::string_view close = "</patternFill>";
    std::string out;
    out.reserve(styles.size());
    std::size_t pos = 0;
    std::size_t rewritten = 0;
    while (true) {
        const std::size_t start = styles.find(open, pos);
        if (start == std::string_view::npos) break;
        const std::size_t end = styles.find(close, start);
        if (end == std::string_view::npos) packageFault("an unclosed pattern fill");
        const std::string_view element = styles.substr(start, end + close.size() - start);
        std::optional<std::size_t> fillIndex;
        for (std::size_t at = element.find("rgb=\""); at != std::string_view::npos;
             at = element.find("rgb=\"", at + 1)) {
            const auto p = decodePlaceholder(element.substr(at + 5, 8), fills.size());
            if (!p || (fillIndex && *fillIndex != p->fillIndex))
                packageFault("a fill colour that was not asked for");
            fillIndex = p->fillIndex;
        }
        if (!fillIndex) packageFault("a solid fill without colours");
        const SolidFill& fill = fills[*fillIndex];
        out.append(styles.substr(pos, start - pos));
        out += open;
        out += "<fgColor rgb=\"" + argbText(fill.foreground) + "\"/>";
        out += "<bgColor rgb=\"" + argbText(fill.background) + "\"/>";
        out += close;
        pos = end + close.size();
        ++rewritten;
    }
    if (rewritten != fills.size()) packageFault("the fills do not match the cells' fills");
    out.append(styles.substr(pos));
    return out;
}

struct NumberCell {
    std::string ref;
    std::string text;
};

// Number cells come out as <c r="A1"><v>..</v></c> or <c r="A1" s="1"><v>..</v></c>,
// in row-major order like ours; text cells carry t="s" and blank ones no <v>.
std::string rewriteNumbers(std::string_view sheetXml, const std::vector<NumberCell>& numbers) {
    std::string out;
    out.reserve(sheetXml.size() + numbers.size() * 4);
    std::size_t pos = 0;
    std::size_t next = 0;
    while (next < numbers.size()) {
        const std::size_t start = sheetXml.find("<c r=\"", pos);
        if (start == std::string_view::npos) packageFault("number cells are missing");
        const std::size_t tagEnd = sheetXml.find('>', start);
        if (tagEnd == std::string_view::npos) packageFault("an unclosed cell");
        const std::string_view tag = sheetXml.substr(start, tagEnd + 1 - start);
        if (tag.ends_with("/>") || tag.find(" t=\"") != std::string_view::npos) {
            out.append(sheetXml.substr(pos, tagEnd + 1 - pos));
            pos = tagEnd + 1;
            continue;
        }
        const std::string_view ref = tag.substr(6, tag.find('"', 6) - 6);
        const NumberCell& cell = numbers[next];
        if (ref != cell.ref)
            packageFault("cell " + std::string(ref) + " where " + cell.ref + " was due");
        constexpr std::string_view valueOpen = "<v>";
        constexpr std::string_view valueClose = "</v>";
        if (sheetXml.substr(tagEnd + 1, valueOpen.size()) != valueOpen)
            packageFault("number cell " + cell.ref + " without a value");
        const std::size_t valueStart = tagEnd + 1 + valueOpen.size();
        const std::size_t valueEnd = sheetXml.find(valueClose, valueStart);
        if (valueEnd == std::string_view::npos) packageFault("an unclosed value");
        out.append(sheetXml.substr(pos, valueStart - pos));
        out += cell.text;
        pos = valueEnd;
        ++next;
    }
    out.append(sheetXml.substr(pos));
    return out;
}

std::string zipErrorText(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    return text;
}

class ZipArchive {
  public:
    explicit ZipArchive(const std::filesystem::path& path) {
        int code = 0;
        archive_ = zip_open(path.string().c_str(), 0, &code);
        if (archive_ == nullptr) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            const std::string text = zipErrorText(&error);
            zip_error_fini(&error);
            throw WorkbookError("cannot reopen the written package: " + text);
        }
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    ~ZipArchive() {
        if (archive_ != nullptr) zip_discard(archive_);
    }

    std::string read(const char* name) {
        zip_stat_t stat;
        if (zip_stat(archive_, name, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0)
            packageFault(std::string("no part ") + name);
        std::string bytes(stat.size, '\0');
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen(archive_, name, 0),
                                                                &zip_fclose);
        if (!file || zip_fread(file.get(), bytes.data(), bytes.size()) !=
                         static_cast<zip_int64_t>(bytes.size()))
            packageFault(std::string("part ") + name + " does not read back");
        return bytes;
    }

    // The bytes must stay alive until close().
    void replace(const char* name, const std::string& bytes) {
        const zip_int64_t index = zip_name_locate(archive_, name, 0);
        zip_source_t* source = zip_source_buffer(archive_, bytes.data(), bytes.size(), 0);
        if (index < 0 || source == nullptr) packageFault(std::string("cannot replace ") + name);
        if (zip_file_replace(archive_, static_cast<zip_uint64_t>(index), source, 0) != 0) {
            zip_source_free(source);
            packageFault(std::string("cannot replace ") + name);
        }
    }

    void close() {
        if (zip_close(archive_) != 0)
            throw WorkbookError("cannot finish the package: " +
                                zipErrorText(zip_get_error(archive_)));
        archive_ = nullptr;
    }

  private:
    zip_t* archive_ = nullptr;
};

// A file beside the target that is removed unless it was renamed over it.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::filesystem::path& target) {
        const std::filesystem::path folder =
            target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
        std::random_device entropy;
        std::uniform_int_distribution<unsigned> digit(0, 35);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = ".ratedesk-";
            for (int i = 0; i < 10; ++i) {
                const unsigned d = digit(entropy);
                name.push_back(static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10));
            }
            name += ".tmp";
            path_ = folder / name;
            // "x": never take over a file that is already there.
            if (std::FILE* file = std::fopen(path_.string().c_str(), "wbx")) {
                std::fclose(file);
                return;
            }
            if (errno != EEXIST) throw WorkbookError(std::strerror(errno));
        }
        throw WorkbookError("no free temporary file name");
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove(path_, ignored);
        }
    }

    const std::filesystem::path& path() const { return path_; }

    void renameTo(const std::filesystem::path& target) {
        std::error_code error;
        std::filesystem::rename(path_, target, error);
        if (error) throw WorkbookError(error.message());
        path_.clear();
    }

  private:
    std::filesystem::path path_;
};

struct Package {
    std::vector<SolidFill> fills;
    std::vector<NumberCell> numbers;
    bool numbersNeedPatching = false;
};

}  // namespace

void NewWorkbook::set(std::size_t row, std::size_t col, const CellValue& value) {
    checkPosition(row, col);
    auto& cell = cells_[{row, col}];
    if (isEmpty(value))
        cell.value.reset();
    else
        cell.value = value;
}
void NewWorkbook::setText(std::size_t row, std::size_t col, std::string_view text) {
    set(row, col, std::string(text));
}
void NewWorkbook::setNumber(std::size_t row, std::size_t col, double value) {
    set(row, col, value);
}
void NewWorkbook::setFill(std::size_t row, std::size_t col, SolidFill fill) {
    checkPosition(row, col);
    cells_[{row, col}].fill = fill;
}
std::optional<CellValue> NewWorkbook::value(std::size_t row, std::size_t col) const {
    const auto it = cells_.find({row, col});
    return it == cells_.end() ? std::nullopt : it->second.value;
}
std::optional<SolidFill> NewWorkbook::fill(std::size_t row, std::size_t col) const {
    const auto it = cells_.find({row, col});
    return it == cells_.end() ? std::nullopt : it->second.fill;
}
std::size_t NewWorkbook::lastRow() const {
    for (auto it = cells_.rbegin(); it != cells_.rend(); ++it)
        if (it->second.value || it->second.fill) return it->first.first;
    return 0;
}

void NewWorkbook::checkCells() const {
    for (const auto& [position, cell] : cells_) {
        if (!cell.value) continue;
        const auto [row, col] = position;
        if (const double* number = std::get_if<double>(&*cell.value)) {
            if (!std::isfinite(*number))
                throw WorkbookError("cell " + cellLabel(row, col) +
                                    " holds a number that is not finite");
        } else {
            const auto chars = utf8Length(std::get<std::string>(*cell.value));
            if (!chars)
                throw WorkbookError("cell " + cellLabel(row, col) +
                                    " holds text that is not UTF-8");
            if (*chars > kMaxTextChars)
                throw WorkbookError("cell " + cellLabel(row, col) + " holds " +
                                    std::to_string(*chars) + " characters, more than 32767");
        }
    }
}

void NewWorkbook::writePackage(const std::filesystem::path& file) const {
    // libxlsxwriter's own scratch files go beside the output too (they are
    // unlinked as soon as they are made), not into a system folder that may
    // not be writable.
    std::string scratchFolder =
        file.has_parent_path() ? file.parent_path().string() : std::string(".");
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = scratchFolder.data();
    options.use_zip64 = LXW_FALSE;

    lxw_workbook* book = workbook_new_opt(file.string().c_str(), &options);
    if (book == nullptr) throw WorkbookError("cannot start the workbook");
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    if (sheet == nullptr) {
        lxw_workbook_free(book);
        throw WorkbookError("cannot start the sheet");
    }

    Package package;
    // libxlsxwriter prints through the C locale of the process; where its
    // decimal point is not "." (a GUI may adopt the user's locale) every
    // number must be rewritten.
    package.numbersNeedPatching = std::string_view(std::localeconv()->decimal_point) != ".";
    std::vector<lxw_format*> formats;
    const auto formatFor = [&](const SolidFill& fill) {
        for (std::size_t i = 0; i < package.fills.size(); ++i)
            if (package.fills[i] == fill) return formats[i];
        lxw_format* format = workbook_add_format(book);
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_fg_color(format, placeholderColour(package.fills.size(), false));
        format_set_bg_color(format, placeholderColour(package.fills.size(), true));
        package.fills.push_back(fill);
        formats.push_back(format);
        return format;
    };

    lxw_error error = LXW_NO_ERROR;
    std::string failedCell;
    for (const auto& [position, cell] : cells_) {
        const auto row = static_cast<lxw_row_t>(position.first - 1);
        const auto col = static_cast<lxw_col_t>(position.second - 1);
        lxw_format* format = cell.fill ? formatFor(*cell.fill) : nullptr;
        if (!cell.value) {
            if (format != nullptr) error = worksheet_write_blank(sheet, row, col, format);
        } else if (const double* number = std::get_if<double>(&*cell.value)) {
            error = worksheet_write_number(sheet, row, col, *number, format);
            package.numbers.push_back(
                {cellLabel(position.first, position.second), exactNumberText(*number)});
            if (!printsExactly(*number)) package.numbersNeedPatching = true;
        } else {
            error = worksheet_write_string(
                sheet, row, col, escapeText(std::get<std::string>(*cell.value)).c_str(), format);
        }
        if (error != LXW_NO_ERROR) {
            failedCell = cellLabel(position.first, position.second);
            break;
        }
    }
    if (error != LXW_NO_ERROR) {
        lxw_workbook_free(book);
        throw WorkbookError("cell " + failedCell + ": " + lxw_strerror(error));
    }
    error = workbook_close(book);
    if (error != LXW_NO_ERROR) {
        const int cause = errno;
        std::string text = lxw_strerror(error);
        if (cause != 0) text += std::string(" (") + std::strerror(cause) + ")";
        throw WorkbookError(text);
    }

    ZipArchive archive(file);
    const std::string styles = rewriteFills(archive.read("xl/styles.xml"), package.fills);
    archive.replace("xl/styles.xml", styles);
    // Rewriting the sheet means inflating and deflating it again; only done
    // when some number lost digits.
    std::string sheetXml;
    if (package.numbersNeedPatching) {
        sheetXml = rewriteNumbers(archive.read("xl/worksheets/sheet1.xml"), package.numbers);
        archive.replace("xl/worksheets/sheet1.xml", sheetXml);
    }
    archive.close();
}

void NewWorkbook::save(const std::filesystem::path& path) const {
    try {
        checkCells();
        TemporaryFile temporary(path);
        errno = 0;
        writePackage(temporary.path());
        temporary.renameTo(path);
    } catch (const WorkbookError& e) {
        throw WorkbookError("cannot save " + path.string() + ": " + e.what());
    }
}

}  // namespace ratedesk::workbook
