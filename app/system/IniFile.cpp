/*
 * Reads INI text as QSettings writes it into a map of section/key names to values, and changes
 * single values in such text while keeping the rest. Text is cut into logical lines, a header sets
 * the section for the key lines after it, and names and values are unescaped. The editing side
 * walks the same logical lines, so it finds a key where parsing would, and collects edits by byte
 * offset before building the new text. Writers fill a staged file beside the target and rename it
 * over, so a write that fails leaves the old file in place.
 */
#include "app/system/IniFile.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

#include "workbook/TextCodes.h"

namespace ratedesk {

namespace {

using workbook::appendUtf8;
using workbook::hexDigitValue;

// Narrower than isWhite: line ends do not count, so skipping blanks inside a value stays on its
// line.
bool isSpace(char c) { return c == ' ' || c == '\t'; }
bool isWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The result is still a view into the same text, even when it is empty; withIniValues relies on
// that to compute offsets from it.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isWhite(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhite(text.back())) text.remove_suffix(1);
    return text;
}

// One logical line: from the first non-blank character up to an end of line
// outside quotes (a backslash carries it over) or an unquoted ';'.
struct Line {
    // A view into the text given to logicalLines, which must outlive it. It holds at least one
    // character, so front() may be called unchecked.
    std::string_view text;
    // Offset within text of the first '=' outside quotes; npos when there is none.
    std::size_t equals = std::string_view::npos;
};

// Cuts the text without unescaping it: quotes and backslashes are followed only to learn where a
// line ends. A header is returned like a key line and is known by its leading '['.
std::vector<Line> logicalLines(std::string_view data) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < data.size()) {
        while (pos < data.size() && isWhite(data[pos])) ++pos;
        if (pos == data.size()) break;
        if (data[pos] == ';') {  // a comment, to the end of its line
            while (pos < data.size() && data[pos] != '\n' && data[pos] != '\r') ++pos;
            continue;
        }
        const std::size_t start = pos;
        std::size_t equals = std::string_view::npos;
        bool inQuotes = false;
        while (pos < data.size()) {
            const char c = data[pos];
            // Inside quotes a line end is ordinary text, so a quote left open carries the line on
            // to the next quote or the end of the data.
            if ((c == '\n' || c == '\r') && !inQuotes) break;
            // pos stays on the ';', so the next round of the outer loop skips the comment behind
            // the value.
            if (c == ';' && !inQuotes) break;
            ++pos;
            // pos has already moved past c, hence the - 1. In url=a=b the first '=' gives 3, and
            // the second one belongs to the value.
            if (c == '=' && !inQuotes && equals == std::string_view::npos) {
                equals = pos - 1 - start;
            } else if (c == '"') {
                inQuotes = !inQuotes;
            } else if (c == '\\' && pos < data.size()) {
                // The character after a backslash is taken unseen, so an escaped quote does not
                // toggle inQuotes and an escaped line end does not end the line. A CR LF pair is
                // taken as one.
                const char next = data[pos++];
                if (pos < data.size() &&
                    ((next == '\n' && data[pos] == '\r') || (next == '\r' && data[pos] == '\n')))
                    ++pos;
            }
        }
        lines.push_back({data.substr(start, pos - start), equals});
    }
    return lines;
}

// Section and key names: %XX and %UXXXX stand for characters, '\' for '/'.
std::string unescapedKey(std::string_view text) {
    std::string key;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            // Six characters must be there. %U00e9 gives the code 0xe9, and i moves on by 5, the
            // loop adding the sixth.
            key += '/';
        } else if (c == '%' && i + 5 < text.size() && text[i + 1] == 'U') {
            char32_t code = 0;
            bool ok = true;
            for (std::size_t k = i + 2; k < i + 6; ++k) {
                const int d = hexDigitValue(text[k]);
                ok = ok && d >= 0;
                code = code * 16 + static_cast<char32_t>(d < 0 ? 0 : d);
            }
            if (ok) {
                appendUtf8(key, code);
                i += 5;
            } else {
                // Not four hexadecimal digits: the '%' stands for itself and what follows is read
                // as plain text.
                key += c;
            }
        } else if (c == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 &&
                   hexDigitValue(text[i + 2]) >= 0) {
            // For example %20 gives 2 * 16 + 0 = 32, a blank.
            appendUtf8(key, static_cast<char32_t>(hexDigitValue(text[i + 1]) * 16 +
                                                  hexDigitValue(text[i + 2])));
            i += 2;
        } else {
            key += c;
        }
    }
    return key;
}

// Removes trailing blanks added after limit (those of an unquoted value).
void chopTrailingSpaces(std::string& text, std::size_t limit) {
    while (text.size() > limit && isSpace(text.back())) text.pop_back();
}

// The value after '=': escapes, quotes and the ',' of a list.
std::optional<std::string> unescapedValue(std::string_view text) {
    // Elements finished so far; the one being read is in current until a ',' or the end closes it.
    std::vector<std::string> list;
    bool isList = false;
    bool inQuotes = false;
    // Whether the current element had a quoted part; its trailing blanks are then left alone.
    bool quoted = false;
    std::string current;
    std::size_t i = 0;
    const auto skipSpaces = [&] {
        while (i < text.size() && isSpace(text[i])) ++i;
    };
    skipSpaces();
    // The length below which current is not chopped, so that blanks made by escapes survive. In
    // x\t , y the escape sets it to 2: the blank before the comma goes, the tab stays.
    std::size_t chopLimit = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\\') {
            ++i;
            // A lone backslash at the very end adds nothing.
            if (i >= text.size()) break;
            const char e = text[i++];
            static constexpr std::pair<char, char> kEscapes[] = {
                {'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            bool known = false;
            for (const auto& [from, to] : kEscapes)
                if (e == from) {
                    current += to;
                    known = true;
                    break;
                }
            if (known) {
                chopLimit = current.size();
                continue;
            }
            if (e == 'x') {
                char32_t code = 0;
                bool any = false;
                // Takes as many hexadecimal digits as follow, not just two: \xe9a is one
                // character, 0xe9a. escapedValue has to write with this in mind.
                while (i < text.size() && hexDigitValue(text[i]) >= 0) {
                    code = code * 16 + static_cast<char32_t>(hexDigitValue(text[i++]));
                    any = true;
                }
                if (any) appendUtf8(current, code);
                chopLimit = current.size();
                continue;
            }
            // Octal, again as long as digits follow: \101 is 1, then 8, then 65, the letter A.
            if (e >= '0' && e <= '7') {
                char32_t code = static_cast<char32_t>(e - '0');
                while (i < text.size() && text[i] >= '0' && text[i] <= '7')
                    code = code * 8 + static_cast<char32_t>(text[i++] - '0');
                appendUtf8(current, code);
                chopLimit = current.size();
                continue;
            }
            // An escaped line end joins two physical lines and leaves nothing in the value. Both
            // characters of a CR LF pair are passed over, but two equal line ends are not a pair.
            if (e == '\n' || e == '\r') {
                if (i < text.size() && (text[i] == '\n' || text[i] == '\r') && text[i] != e) ++i;
            }
            // Any other escaped character is dropped.
            chopLimit = current.size();
            continue;
        }
        // Quotes are not kept, and blanks after a closing one are skipped, so a quoted a followed
        // by a blank and b reads as ab.
        if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
                chopLimit = current.size();
            }
            continue;
        }
        // An unquoted comma ends an element. Blanks around it go, so that a , b comes back as a,b.
        if (c == ',' && !inQuotes) {
            if (!quoted) chopTrailingSpaces(current, chopLimit);
            isList = true;
            list.push_back(std::move(current));
            current.clear();
            quoted = false;
            ++i;
            skipSpaces();
            chopLimit = 0;
            continue;
        }
        // The search starts one further on because text[i] is taken whatever it is: it can be a
        // comma inside quotes, which would otherwise stop the loop from advancing.
        std::size_t j = i + 1;
        while (j < text.size() && text[j] != '\\' && text[j] != '"' && text[j] != ',') ++j;
        current.append(text.substr(i, j - i));
        i = j;
    }
    if (!quoted) chopTrailingSpaces(current, chopLimit);
    // A list is joined again with bare commas and returned here, so the '@' forms and the trimming
    // below apply to single values only.
    if (isList) {
        list.push_back(std::move(current));
        std::string joined;
        for (std::size_t k = 0; k < list.size(); ++k) joined += (k ? "," : "") + list[k];
        return joined;
    }
    // Qt's own forms of a value; of them only plain text has a meaning here.
    const std::string_view single = current;
    // Undoes the doubling that escapedValue does: @@x is the text @x.
    if (single.starts_with("@@")) return current.substr(1);
    for (const std::string_view wrapper : {"@ByteArray(", "@String("})
        if (single.starts_with(wrapper) && single.ends_with(")"))
            return std::string(
                trimmed(single.substr(wrapper.size(), single.size() - wrapper.size() - 1)));
    // No value rather than an empty one; parse then drops what an earlier line set for the key.
    if (single.starts_with("@Invalid(") || single.starts_with("@Variant(")) return std::nullopt;
    // Trimmed even when it was quoted, so blanks at the ends of a single value do not survive
    // reading.
    return std::string(trimmed(single));
}

// "name/" of a section header line, "" for the keys outside any section.
std::string sectionPrefix(std::string_view header) {
    std::size_t close = header.find(']');
    // A header without its ']' names the section with the rest of the line.
    if (close == std::string_view::npos) close = header.size();
    const std::string_view name = trimmed(header.substr(1, close - 1));
    const std::string lowered = workbook::asciiLower(name);
    // Compared without regard to case: keys under [General] get no prefix, as if they stood before
    // any header.
    if (lowered == "general") return {};
    // The '%' marks a real section of that name. Only the '%' is dropped, so [%General] gives
    // General/ in the spelling of the file.
    if (lowered == "%general") return std::string(name.substr(1)) + "/";
    return unescapedKey(name) + "/";
}

// The full "section/key" a key line sets; empty when it sets none.
std::string lineKey(const Line& line, const std::string& section) {
    if (line.equals == std::string_view::npos) return {};
    const std::string_view rawKey = trimmed(line.text.substr(0, line.equals));
    // Outside a section Qt does not read a key with a '/' as one below a section.
    if (section.empty() && rawKey.find('/') != std::string_view::npos) return {};
    const std::string key = unescapedKey(rawKey);
    // section already ends in '/', or is empty.
    return key.empty() ? std::string() : section + key;
}

// The code points of UTF-8 text; invalid_argument when it is not UTF-8.
std::vector<char32_t> codePoints(std::string_view text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The leading bits of the first byte tell the length: 0, 110, 1110 or 11110. A
        // continuation byte in this place gives 0 and is refused.
        const int length = lead < 0x80       ? 1
                           : lead >> 5 == 6  ? 2
                           : lead >> 4 == 14 ? 3
                           : lead >> 3 == 30 ? 4
                                             : 0;
        // The length is checked against what is left, so the loop below cannot run past the end.
        if (length == 0 || i + length > text.size())
            throw std::invalid_argument("is not UTF-8 text");
        // The mask drops the length bits: for 2 bytes 0x7f >> 2 is 0x1f. The bytes c3 a9 give 3,
        // then 3 << 6 | 0x29 = 0xe9.
        char32_t code = length == 1 ? lead : lead & (0x7f >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next >> 6 != 2) throw std::invalid_argument("is not UTF-8 text");
            code = code << 6 | (next & 0x3f);
        }
        points.push_back(code);
        i += length;
    }
    return points;
}

// A value as QSettings writes it without a text codec: '"' and '\\'
// escaped, control and non-ASCII characters as \x escapes (a hexadecimal
// digit right after one escaped too, or it would join it), quoted when it
// holds ';', ',' or '=' or starts or ends with a blank, and a leading '@'
// doubled.
std::string escapedValue(std::string_view value) {
    constexpr char hex[] = "0123456789abcdef";
    const auto appendHex = [&](std::string& out, char32_t code) {
        std::string digits;
        // A do loop, so that code 0 still gets a digit and becomes \x0.
        do {
            digits.insert(digits.begin(), hex[code % 16]);
            code /= 16;
        } while (code != 0);
        out += "\\x" + digits;
    };
    std::string out;
    bool needsQuotes = false;
    // Set while the last thing written was a \x escape. For 0xe9 followed by the letter a the
    // result is \xe9\x61; a plain a would be read as a further digit.
    bool afterHex = false;
    for (const char32_t c : codePoints(value)) {
        if (c > 0xffff)
            throw std::invalid_argument(
                "holds a character beyond U+FFFF, which the settings "
                "file cannot keep");
        needsQuotes = needsQuotes || c == ';' || c == ',' || c == '=';
        // Line ends are escaped here too (a newline becomes \xa), so a value stays on one line.
        // The cast is reached only for c below 0x7f and loses nothing.
        if (c < 0x20 || c >= 0x7f || (afterHex && hexDigitValue(static_cast<char>(c)) >= 0)) {
            appendHex(out, c);
            afterHex = true;
            continue;
        }
        afterHex = false;
        if (c == '"' || c == '\\') out += '\\';
        out += static_cast<char>(c);
    }
    // Done before the quotes are added, so the '@' lands inside them, where unescapedValue looks
    // for it once they are gone.
    if (value.starts_with('@')) out.insert(out.begin(), '@');
    // Unquoted, a ';' would start a comment and a ',' would make a list.
    if (needsQuotes || (!out.empty() && (out.front() == ' ' || out.back() == ' ')))
        out = '"' + out + '"';
    return out;
}

// A key's name as it stands in its section's lines.
std::string keyName(std::string_view fullKey) {
    // Without a '/', rfind gives npos and npos + 1 is 0, so the whole name is taken.
    return std::string(fullKey.substr(fullKey.rfind('/') + 1));
}

// Splits at the last '/', as keyName does: a/b/c is the key c in section a/b. Empty when there is
// no '/'.
std::string sectionName(std::string_view fullKey) {
    const std::size_t slash = fullKey.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(fullKey.substr(0, slash));
}

// The settings file's text, empty when there is none; what read() refuses
// is refused alike.
std::string settingsText(const std::filesystem::path& file) {
    // Only builds the exception; the callers below throw it.
    const auto refused = [&](const std::string& why) {
        return IniFileRefused("the settings file " + file.string() + " " + why);
    };
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    // Asked before error is looked at, as status() can set error for a missing file too, and a
    // missing file counts as empty text.
    if (status.type() == std::filesystem::file_type::not_found) return {};
    if (error) throw refused("cannot be read: " + error.message());
    if (std::filesystem::is_directory(status)) throw refused("is a folder, not a file");
    // Settled before the file is opened, since opening or reading a pipe could wait without end.
    if (!std::filesystem::is_regular_file(status))
        throw refused("is not a regular file (a pipe, device or socket)");
    const std::string tooLarge = "is larger than " + std::to_string(IniFile::maxFileSize / 1024) +
                                 " KiB; settings are a few lines";
    // When the size cannot be told, file_size returns the largest number and sets error; the file
    // is then left to the open and the read below.
    if (std::filesystem::file_size(file, error) > IniFile::maxFileSize && !error)
        throw refused(tooLarge);
    std::ifstream in(file, std::ios::binary);
    if (!in) throw refused("cannot be read: " + std::generic_category().message(errno));
    // At most one byte past the limit: a file that grew meanwhile is refused too.
    std::string text(IniFile::maxFileSize + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the fail and end flags, which is the usual case, so only
    // bad() counts as a failure.
    if (in.bad()) throw refused("cannot be read");
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > IniFile::maxFileSize) throw refused(tooLarge);
    return text;
}

}  // namespace

IniFile IniFile::parse(std::string_view text) {
    // PowerShell 5's Set-Content -Encoding UTF8 writes one.
    if (text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);
    IniFile ini;
    std::string section;
    for (const Line& line : logicalLines(text)) {
        // A header only changes the section for the lines after it; text behind its ']' is not
        // read as a key.
        if (line.text.front() == '[') {
            section = sectionPrefix(line.text);
            continue;
        }
        const std::string key = lineKey(line, section);
        if (key.empty()) continue;
        // A key set twice keeps its last value, and a last line without a usable value removes it.
        const auto value = unescapedValue(line.text.substr(line.equals + 1));
        if (value)
            ini.values_[key] = *value;
        else
            ini.values_.erase(key);
    }
    return ini;
}

// A missing file gives an IniFile without values; one that cannot be read throws IniFileRefused.
IniFile IniFile::read(const std::filesystem::path& file) { return parse(settingsText(file)); }

// Tells a key that is not set (nullopt) from one set to nothing, as by a line that ends at its
// '='.
std::optional<std::string> IniFile::value(std::string_view key) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

// The file is replaced whole: afterwards it holds this one section and key. The value is written
// as given, without escapes or quotes, so it must already be in the form the file needs. Failure
// is reported by false, with the staged file removed.
bool writeIniValue(const std::filesystem::path& file, std::string_view section,
                   std::string_view key, std::string_view value) {
    // A name of its own, so that writers never share a staged file.
    std::random_device random;
    std::filesystem::path staged = file;
    staged += ".new-" + std::to_string(random()) + std::to_string(random());
    {
        std::ofstream out(staged, std::ios::binary | std::ios::trunc);
        out << '[' << section << "]\n" << key << '=' << value << '\n';
        // Closed before the check, so that an error in flushing the last bytes is seen as well.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(staged, ignored);
            return false;
        }
    }
    std::error_code error;
    // Both names are in one folder, so this is a plain replacement and not a copy.
    std::filesystem::rename(staged, file, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(staged, ignored);
        return false;
    }
    return true;
}

// Gives the text with the settings put in: the line base_url = a ; x under [auth] becomes base_url
// = b ; x when auth/base_url is set to b. Throws invalid_argument for a value escapedValue refuses
// or a new key without a section.
std::string withIniValues(std::string_view original, std::span<const IniSetting> settings) {
    // One CR LF anywhere makes the added lines end in CR LF as well.
    const std::string newline = original.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    // A last line without its end gets one, so that lines can follow it.
    std::string text(original);
    if (!text.empty() && text.back() != '\n') text += newline;
    const std::string_view bom = "\xef\xbb\xbf";
    // The mark is kept but not parsed, as it would otherwise become part of the first line;
    // offset() adds its size back.
    const std::size_t bomSize = text.starts_with(bom) ? bom.size() : 0;
    const std::string_view body = std::string_view(text).substr(bomSize);
    const auto offset = [&](std::string_view part) {
        // Works only for views into body, and only while text is unchanged, which is why the
        // changes are collected as edits first.
        return bomSize + static_cast<std::size_t>(part.data() - body.data());
    };
    // After the end of the physical line on which part ends.
    const auto lineEnd = [&](std::string_view part) {
        // Searched from the end of the logical line, so a comment behind the value is passed over
        // with it.
        const std::size_t end = text.find('\n', offset(part) + part.size());
        return end == std::string::npos ? text.size() : end + 1;
    };

    struct Edit {
        // The half-open byte range of text that is replaced; from equals to for a pure insertion.
        std::size_t from, to;
        std::string text;
    };
    std::vector<Edit> edits;
    std::vector<bool> found(settings.size(), false);
    std::map<std::string, std::size_t> sectionEnds;  // "name/": after its last line
    std::string section;
    for (const Line& line : logicalLines(body)) {
        if (line.text.front() == '[') section = sectionPrefix(line.text);
        // Header lines count too, so a section without keys has a place for new ones. A section
        // that occurs twice ends with its last occurrence.
        sectionEnds[section] = lineEnd(line.text);
        if (line.text.front() == '[') continue;
        const std::string key = lineKey(line, section);
        for (std::size_t i = 0; i < settings.size(); ++i) {
            if (key != settings[i].key) continue;
            // The search goes on through later lines: a key set more than once is changed at each
            // place, so the last one, which parse keeps, has the new value.
            found[i] = true;
            // The blanks around the old value stay, as the user spaced it.
            const std::string_view value = line.text.substr(line.equals + 1);
            const std::string_view kept = trimmed(value);
            // For an empty value this is the end of the line's text, so the new value goes behind
            // the blanks after the '='.
            const std::size_t from =
                offset(value) + (kept.empty() ? value.size() : offset(kept) - offset(value));
            edits.push_back({from, std::max(from, offset(kept) + kept.size()),
                             escapedValue(settings[i].value)});
        }
    }
    std::vector<std::pair<std::string, std::string>> appended;  // sections not there yet
    for (std::size_t i = 0; i < settings.size(); ++i) {
        if (found[i]) continue;
        const std::string name = sectionName(settings[i].key);
        if (name.empty()) throw std::invalid_argument("a setting outside a section");
        const std::string line =
            keyName(settings[i].key) + '=' + escapedValue(settings[i].value) + newline;
        // In a text of [auth], a=1 and [x] on lines ending in LF, a new key of auth goes in at 7 +
        // 4 = 11, just before [x].
        if (const auto end = sectionEnds.find(name + "/"); end != sectionEnds.end()) {
            edits.push_back({end->second, end->second, line});
            continue;
        }
        // Settings of one new section are gathered under a single header, in the order given.
        const auto added = std::find_if(appended.begin(), appended.end(),
                                        [&](const auto& pair) { return pair.first == name; });
        if (added == appended.end())
            appended.emplace_back(name, line);
        else
            added->second += line;
    }
    // In the text's order; lines added at one place keep theirs.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.from < b.from; });
    std::string result;
    std::size_t done = 0;
    for (const Edit& edit : edits) {
        // Needs ranges that ascend and do not overlap: with edit.from below done the length would
        // wrap round.
        result.append(text, done, edit.from - done);
        result += edit.text;
        done = edit.to;
    }
    result.append(text, done);
    for (const auto& [name, lines] : appended) {
        // A blank line sets the new section off, unless the text so far is empty or just the byte
        // order mark.
        if (result.size() > bomSize) result += newline;
        result += '[' + name + ']' + newline + lines;
    }
    return result;
}

void updateIniFile(const std::filesystem::path& file, std::span<const IniSetting> settings) {
    // Worked out before anything is written: when the file or a value is refused, neither the
    // folder nor a staged file has been made.
    const std::string text = withIniValues(settingsText(file), settings);
    const auto cannot = [&](const std::string& why) {
        return std::runtime_error("cannot write the settings file " + file.string() + ": " + why);
    };
    std::error_code error;
    // A bare file name has no parent, and creating an empty path would fail.
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), error);
        if (error) throw cannot(error.message());
    }
    // A name of its own, so that writers never share a staged file.
    std::random_device random;
    std::filesystem::path staged = file;
    staged += ".new-" + std::to_string(random()) + std::to_string(random());
    const auto removeStaged = [&] {
        // A separate error code, so that error still holds the cause of a failed rename when it is
        // reported below.
        std::error_code ignored;
        std::filesystem::remove(staged, ignored);
    };
    {
        std::ofstream out(staged, std::ios::binary | std::ios::trunc);
        if (!out) throw cannot(std::generic_category().message(errno));
        // It may hold a credential: the user's own, as the file it replaces was.
        const auto kept = std::filesystem::status(file, error).permissions();
        std::filesystem::permissions(
            staged,
            std::filesystem::exists(file, error)
                ? kept
                : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
            error);
        // Written only after the permissions were set, while the staged file was still empty.
        out << text;
        out.close();
        // Checked after close(), as a full disk may show only when the buffer is flushed.
        if (!out) {
            removeStaged();
            throw cannot("the disk refused the text");
        }
    }
    std::filesystem::rename(staged, file, error);
    if (error) {
        removeStaged();
        throw cannot(error.message());
    }
}

}  // namespace ratedesk
