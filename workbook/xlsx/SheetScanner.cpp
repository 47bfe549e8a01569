/*
 * Scans a part's XML in place and reports elements, attributes and text to a handler, giving up on
 * whatever falls outside a strict UTF-8 subset. scanXml joins the unfinished token of one piece to
 * the next and calls the scanner, which sends each position to text or markup handling according
 * to the byte and the place in the document. A step succeeds, asks for more bytes or gives up;
 * when it asks for more, its cursor marks where to resume. Events go out during the scan, so the
 * handler may already have received some when the result is false.
 */
#include "workbook/xlsx/SheetScanner.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "workbook/TextCodes.h"
#include "workbook/WorkbookError.h"

namespace ratedesk::workbook::xlsx {

namespace {

// Longer markup (a tag, comment, CDATA section) than this is left to expat.
constexpr std::size_t kMaxToken = 4 * 1024 * 1024;
constexpr std::size_t kMaxAttributes = 64;

// NeedMore leaves p at the first byte not yet reported, and scanning resumes there once more input
// has arrived. GiveUp is final: scanXml returns false.
enum class Step { Ok, NeedMore, GiveUp };

// Byte classes. 0: taken as it is in a run of that kind.
struct Tables {
    std::array<std::uint8_t, 256> text{};       // character data
    std::array<std::uint8_t, 256> attribute{};  // attribute values
    std::array<std::uint8_t, 256> other{};      // comments, PIs, CDATA
    // Names are limited to ASCII and may not start with a colon. Other names, though legal XML,
    // make the scan give up.
    std::array<bool, 256> nameStart{};
    std::array<bool, 256> name{};

    constexpr Tables() {
        for (int c = 0; c < 256; ++c) {
            const bool printable = c >= 0x20 && c < 0x80;
            text[c] = printable || c == '\t' || c == '\n' ? 0 : 1;
            attribute[c] = printable ? 0 : 1;
            other[c] = printable || c == '\t' || c == '\n' || c == '\r' ? 0 : 1;
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            nameStart[c] = letter || c == '_';
            name[c] =
                letter || c == '_' || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':';
        }
        // ']' is flagged so that text() can find "]]>", and '\r' so that line ends can be turned
        // into '\n'. Tab and line feed are plain here but not in attribute values, where they
        // become spaces.
        for (const char c : {'<', '&', ']', '\r'}) text[static_cast<std::uint8_t>(c)] = 1;
        for (const char c : {'<', '&', '"', '\''}) attribute[static_cast<std::uint8_t>(c)] = 1;
        for (const char c : {'-', '?', ']'}) other[static_cast<std::uint8_t>(c)] = 1;
    }
};
constexpr Tables kTables;

std::uint8_t byte(const char* p) { return static_cast<std::uint8_t>(*p); }

// Eight bytes at a time: a mask with the high bit of every byte that is
// below 0x20, at least 0x80, or one of the given characters. Only the lowest
// flagged byte is exact (borrows may flag bytes after it), which is all the
// callers use.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;
// A zero byte minus 1 borrows and sets its high bit, while ~w drops bytes whose high bit was set
// before. XOR with a repeated character turns matches into zero bytes, so the same test finds that
// character.
inline std::uint64_t zeroBytes(std::uint64_t w) { return (w - kOnes) & ~w & kHighs; }
template <char... Specials>
inline std::uint64_t flagged(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    // The second term flags bytes below 0x20: 0x0A - 0x20 wraps to 0xEA with the high bit set,
    // while 0x41 - 0x20 = 0x21 leaves it clear.
    std::uint64_t mask = (w & kHighs) | ((w - 0x20 * kOnes) & ~w & kHighs);
    ((mask |= zeroBytes(w ^ (static_cast<std::uint8_t>(Specials) * kOnes))), ...);
    return mask;
}

// Moves p to the first byte that is not plain in the given table, eight
// bytes at a time while eight remain. The tables flag the SWAR specials too.
template <char... Specials>
inline void skipPlain(const char*& p, const char* end, const std::array<std::uint8_t, 256>& table) {
    for (;;) {
        while (end - p >= 8) {
            const std::uint64_t mask = flagged<Specials...>(p);
            if (mask != 0) {
                // The lowest set bit belongs to the first flagged byte as long as the byte at p is
                // the least significant one, as on little-endian machines. A flag on byte 2 is bit
                // 23, and 23 / 8 = 2.
                p += std::countr_zero(mask) / 8;
                if (table[static_cast<std::uint8_t>(*p)] != 0) return;
                ++p;  // a tab or line feed, plain in text
                continue;
            }
            p += 8;
        }
        while (p < end && table[static_cast<std::uint8_t>(*p)] == 0) ++p;
        return;
    }
}
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Length of the UTF-8 sequence of an XML character at p (lead byte >= 0x80);
// 0 for what is not one, -1 when the input ends inside it.
int utf8Length(const char* p, const char* end) {
    const std::uint8_t b0 = byte(p);
    int n;
    std::uint8_t lo = 0x80;
    std::uint8_t hi = 0xBF;
    if (b0 < 0xC2) return 0;
    if (b0 < 0xE0) {
        n = 2;
    } else if (b0 < 0xF0) {
        n = 3;
        // The narrowed second byte rejects overlong forms: E0 9F BF would encode U+07FF, which
        // fits in two bytes.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 < 0xF5) {
        n = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // Tested before the later bytes are read, so a sequence cut by the end of a piece counts as
    // pending, not malformed. With fewer than n bytes, even a bad second byte waits for the next
    // piece.
    if (end - p < n) return -1;
    if (byte(p + 1) < lo || byte(p + 1) > hi) return 0;
    for (int i = 2; i < n; ++i)
        if ((byte(p + i) & 0xC0) != 0x80) return 0;
    // U+FFFE and U+FFFF are not XML characters.
    if (b0 == 0xEF && byte(p + 1) == 0xBF && byte(p + 2) >= 0xBE) return 0;
    return n;
}

bool isXmlChar(std::uint32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// The reference at p ('&'): one of the five predefined entities or a
// character reference. Fills out with its UTF-8 and moves p past the ';'.
Step reference(const char*& p, const char* end, char* out, int& length) {
    constexpr std::ptrdiff_t kLongest = 16;  // longer ones (many leading zeros) go to expat
    const char* q = p + 1;
    while (q < end && *q != ';' && q - p < kLongest) ++q;
    if (q == end) return Step::NeedMore;
    if (*q != ';') return Step::GiveUp;
    const std::string_view body(p + 1, static_cast<std::size_t>(q - p - 1));
    char single = 0;
    if (body == "lt")
        single = '<';
    else if (body == "gt")
        single = '>';
    else if (body == "amp")
        single = '&';
    else if (body == "quot")
        single = '"';
    else if (body == "apos")
        single = '\'';
    if (single != 0) {
        out[0] = single;
        length = 1;
    } else {
        if (body.size() < 2 || body[0] != '#') return Step::GiveUp;
        const bool hex = body[1] == 'x';
        const std::string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty()) return Step::GiveUp;
        std::uint32_t cp = 0;
        for (const char c : digits) {
            const int d = hex ? hexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
            if (d < 0) return Step::GiveUp;
            cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
            // Checking after each digit also prevents overflow: the largest value that passes,
            // 0x10FFFF, times 16 plus 15 still fits in 32 bits. The body "#x41" gives 4 * 16 + 1 =
            // 65, an 'A'.
            if (cp > 0x10FFFF) return Step::GiveUp;
        }
        if (!isXmlChar(cp)) return Step::GiveUp;
        length = encodeUtf8(cp, out);
    }
    p = q + 1;
    return Step::Ok;
}

// Holds what must outlast a piece: the place in the document and the names of the open elements.
// The input itself is not kept, so the views given to the handler point into memory that is soon
// reused and hold for the duration of the call.
class Scanner {
  public:
    // Names of open elements beyond this many bytes in all are left to expat.
    static constexpr std::size_t kNameRoom = 64 * 1024;
    explicit Scanner(XmlHandler& handler) : handler_(handler), names_(kNameRoom) {}

    // Scans [begin, end); `last` when no more bytes follow. Sets `rest` to
    // the start of the unfinished token to carry into the next piece.
    Step scan(const char* begin, const char* end, bool last, const char*& rest) {
        end_ = end;
        const char* p = begin;
        if (place_ == Place::Start) {
            const Step step = start(p, last);
            if (step != Step::Ok) {
                rest = p;
                return step == Step::NeedMore && last ? Step::GiveUp : step;
            }
        }
        while (p < end) {
            Step step;
            if (*p == '<') {
                step = markup(p);
            } else if (place_ == Place::Root) {
                step = text(p);
            } else {
                while (p < end && isSpace(*p)) ++p;
                step = p == end || *p == '<' ? Step::Ok : Step::GiveUp;
            }
            if (step == Step::NeedMore) {
                if (last) return Step::GiveUp;
                rest = p;
                return Step::NeedMore;
            }
            if (step == Step::GiveUp) return Step::GiveUp;
        }
        rest = end;
        // A document is complete once its root has closed. Empty input, or an element left open,
        // gives up here.
        if (last) return place_ == Place::Epilog ? Step::Ok : Step::GiveUp;
        return Step::NeedMore;
    }

  private:
    // Moves forward only. startTag() enters Root, and closing the outermost element enters Epilog,
    // where comments, instructions and whitespace are still accepted but another element is not.
    enum class Place { Start, Prolog, Root, Epilog };

    // A byte order mark and the XML declaration, both optional.
    Step start(const char*& p, bool last) {
        const std::string_view head(p, static_cast<std::size_t>(end_ - p));
        // Three bytes settle the byte order mark and six more the opening of the declaration. On
        // NeedMore p has not moved, so both are examined again with the longer input.
        if (head.size() < 6 && !last) return Step::NeedMore;
        std::string_view rest = head;
        if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
        if (rest.size() < 6 && !last) return Step::NeedMore;
        if (rest.size() >= 6 && rest.starts_with("<?xml") && isSpace(rest[5])) {
            const std::size_t close = rest.find("?>");
            if (close == std::string_view::npos)
                return rest.size() > kMaxToken ? Step::GiveUp : Step::NeedMore;
            if (!declaration(rest.substr(5, close - 5))) return Step::GiveUp;
            rest.remove_prefix(close + 2);
        }
        p = rest.data();
        place_ = Place::Prolog;
        return Step::Ok;
    }

    // version="1.0", then an encoding of UTF-8 and standalone yes|no if given.
    static bool declaration(std::string_view d) {
        // Both helpers consume from the front of d, so the order of the calls below fixes the
        // order of the pseudo-attributes, and the declaration is accepted when nothing is left
        // over.
        const auto spaces = [&d] {
            std::size_t n = 0;
            while (n < d.size() && isSpace(d[n])) ++n;
            d.remove_prefix(n);
            return n > 0;
        };
        const auto pseudoAttribute = [&](std::string_view name, std::string_view& value) {
            if (!d.starts_with(name)) return false;
            d.remove_prefix(name.size());
            spaces();
            if (d.empty() || d[0] != '=') return false;
            d.remove_prefix(1);
            spaces();
            if (d.empty() || (d[0] != '"' && d[0] != '\'')) return false;
            const std::size_t close = d.find(d[0], 1);
            if (close == std::string_view::npos) return false;
            value = d.substr(1, close - 1);
            d.remove_prefix(close + 1);
            return true;
        };
        std::string_view value;
        if (!spaces() || !pseudoAttribute("version", value) || value != "1.0") return false;
        bool spaced = spaces();
        if (spaced && d.starts_with("encoding")) {
            if (!pseudoAttribute("encoding", value) || value.size() != 5) return false;
            for (std::size_t i = 0; i < 5; ++i) {
                const char c = value[i] >= 'a' && value[i] <= 'z' ? value[i] - 'a' + 'A' : value[i];
                if (c != "UTF-8"[i]) return false;
            }
            spaced = spaces();
        }
        if (spaced && d.starts_with("standalone")) {
            if (!pseudoAttribute("standalone", value) || (value != "yes" && value != "no"))
                return false;
            spaces();
        }
        return d.empty();
    }

    void emit(const char* from, const char* to) {
        if (to > from)
            handler_.characters(std::string_view(from, static_cast<std::size_t>(to - from)));
    }

    // Character data inside the root element, up to the next '<'.
    Step text(const char*& p) {
        const char* const end = end_;
        // Marks the start of plain bytes not yet reported. They are passed on straight from the
        // input, and the run restarts after each reference or line end, so one stretch of text may
        // reach the handler in several calls: "a&lt;b" arrives as "a", "<" and "b".
        const char* run = p;
        for (;;) {
            skipPlain<'<', '&', ']', '\r'>(p, end, kTables.text);
            if (p == end) {
                emit(run, p);
                return Step::Ok;
            }
            switch (*p) {
                case '<':
                    emit(run, p);
                    return Step::Ok;
                case '&': {
                    // The run goes out before the reference is tried. If that needs more input, p
                    // stands at '&' and the text before it is not reported twice.
                    emit(run, p);
                    char decoded[4];
                    int length = 0;
                    if (const Step step = reference(p, end, decoded, length); step != Step::Ok)
                        return step;
                    handler_.characters(
                        std::string_view(decoded, static_cast<std::size_t>(length)));
                    run = p;
                    break;
                }
                case '\r':
                    emit(run, p);
                    // The next byte decides between one line end and two, so a '\r' at the very
                    // end waits for the next piece. "\r\n" and a lone '\r' both become one '\n'.
                    if (p + 1 == end) return Step::NeedMore;
                    handler_.characters("\n");
                    p += p[1] == '\n' ? 2 : 1;
                    run = p;
                    break;
                case ']':
                    if (end - p < 3) {
                        emit(run, p);
                        return Step::NeedMore;
                    }
                    // XML forbids "]]>" in character data. Any other bracket stays part of the
                    // run: p steps over it and the run goes on.
                    if (p[1] == ']' && p[2] == '>') return Step::GiveUp;
                    ++p;
                    break;
                default: {
                    if (byte(p) < 0x80) return Step::GiveUp;  // a control character
                    const int n = utf8Length(p, end);
                    if (n < 0) {
                        emit(run, p);
                        return Step::NeedMore;
                    }
                    if (n == 0) return Step::GiveUp;
                    p += n;
                }
            }
        }
    }

    // Checks the characters of a comment, PI or CDATA section.
    static bool validCharacters(const char* p, const char* end) {
        while (p < end) {
            if (byte(p) < 0x80) {
                if (byte(p) < 0x20 && *p != '\t' && *p != '\n' && *p != '\r') return false;
                ++p;
                continue;
            }
            const int n = utf8Length(p, end);
            if (n <= 0) return false;
            p += n;
        }
        return true;
    }

    Step markup(const char*& p) {
        const char* const end = end_;
        if (end - p < 2) return Step::NeedMore;
        switch (p[1]) {
            case '/':
                return endTag(p);
            case '?':
                return instruction(p);
            case '!':
                return declarationOrComment(p);
            default:
                return startTag(p);
        }
    }

    // Scans a name at p; false when none starts there.
    static bool name(const char*& p, const char* end) {
        if (p == end || !kTables.nameStart[byte(p)]) return false;
        ++p;
        while (p < end && kTables.name[byte(p)]) ++p;
        return true;
    }

    // Measures from the start of the token. NeedMore makes the next scan start over at that point,
    // so the limit also bounds the repeated work on one long tag.
    Step tooLong(const char* from) const {
        return static_cast<std::size_t>(end_ - from) > kMaxToken ? Step::GiveUp : Step::NeedMore;
    }

    Step startTag(const char*& p) {
        const char* const end = end_;
        if (place_ == Place::Epilog) return Step::GiveUp;  // a second root
        // q runs ahead while p stays at the start of the tag until the tag is complete. The
        // handler hears nothing before then, so a tag cut by the end of a piece can simply be
        // parsed again.
        const char* q = p + 1;
        const char* nameBegin = q;
        if (!name(q, end)) return q == end ? Step::NeedMore : Step::GiveUp;
        const std::string_view qualified(nameBegin, static_cast<std::size_t>(q - nameBegin));
        std::size_t count = 0;
        bool anyToDecode = false;
        bool empty = false;
        for (;;) {
            if (q == end) return tooLong(p);
            if (*q == '>') {
                ++q;
                break;
            }
            if (*q == '/') {
                if (q + 1 == end) return Step::NeedMore;
                if (q[1] != '>') return Step::GiveUp;
                q += 2;
                empty = true;
                break;
            }
            // Whitespace is required before each attribute, so a="1"b="2" gives up. If the tag
            // ends after the whitespace, the loop comes round again to handle that.
            if (!isSpace(*q)) return Step::GiveUp;
            do ++q;
            while (q < end && isSpace(*q));
            if (q == end) return tooLong(p);
            if (*q == '>' || *q == '/') continue;
            const char* attrBegin = q;
            if (!name(q, end)) return q == end ? Step::NeedMore : Step::GiveUp;
            const std::string_view attrName(attrBegin, static_cast<std::size_t>(q - attrBegin));
            while (q < end && isSpace(*q)) ++q;
            if (q == end) return tooLong(p);
            if (*q != '=') return Step::GiveUp;
            ++q;
            while (q < end && isSpace(*q)) ++q;
            if (q == end) return tooLong(p);
            if (*q != '"' && *q != '\'') return Step::GiveUp;
            const char quote = *q++;
            const char* valueBegin = q;
            bool decode = false;
            for (;;) {
                skipPlain<'"', '\'', '<', '&'>(q, end, kTables.attribute);
                if (q == end) return tooLong(p);
                const char c = *q;
                if (c == quote) break;
                if (c == '"' || c == '\'') {
                    ++q;
                } else if (c == '\t' || c == '\n' || c == '\r') {
                    decode = true;
                    ++q;
                } else if (c == '&') {
                    decode = true;
                    char decoded[4];
                    int length = 0;
                    // The decoded character is dropped: this call checks the reference and moves q
                    // past it. decodeValues() decodes it again once the whole tag is known to be
                    // present.
                    if (const Step step = reference(q, end, decoded, length); step != Step::Ok)
                        return step == Step::NeedMore ? tooLong(p) : step;
                } else if (byte(q) >= 0x80) {
                    const int n = utf8Length(q, end);
                    if (n < 0) return tooLong(p);
                    if (n == 0) return Step::GiveUp;
                    q += n;
                } else {
                    return Step::GiveUp;  // '<' or a control character
                }
            }
            const std::string_view value(valueBegin, static_cast<std::size_t>(q - valueBegin));
            ++q;
            if (count == kMaxAttributes) return Step::GiveUp;
            // A repeated attribute name is an XML error. Comparing each new name with the earlier
            // ones is quadratic, but 64 attributes need at most 2016 comparisons.
            for (std::size_t i = 0; i < count; ++i)
                if (sameName(attributes_[i].name, attrName)) return Step::GiveUp;
            attributes_[count] = {attrName, value};
            toDecode_[count] = decode;
            anyToDecode |= decode;
            ++count;
        }
        if (anyToDecode) decodeValues(count);
        if (depth_ >= kMaxXmlDepth) return Step::GiveUp;
        place_ = Place::Root;
        const std::string_view local = XmlAttributes::localName(qualified);
        handler_.startElement(local, XmlAttributes(std::span(attributes_.data(), count)));
        if (empty) {
            handler_.endElement(local);
            if (depth_ == 0) place_ = Place::Epilog;
        } else {
            // Names lie end to end, so a new one starts where the innermost open one stops: with
            // "worksheet" at 0 and "sheetData" at 9, "row" starts at 18. The copy is needed
            // because the input buffer may be reused before the end tag arrives.
            const std::size_t start =
                depth_ == 0 ? 0 : open_[depth_ - 1].start + open_[depth_ - 1].size;
            if (start + qualified.size() > names_.size()) return Step::GiveUp;
            std::memcpy(names_.data() + start, qualified.data(), qualified.size());
            open_[depth_++] = {start, qualified.size()};
        }
        p = q;
        return Step::Ok;
    }

    static bool sameName(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

    // Line ends and whitespace in attribute values become spaces; references
    // are replaced. Only for values that hold any (toDecode_).
    void decodeValues(std::size_t count) {
        std::size_t total = 0;
        for (std::size_t i = 0; i < count; ++i)
            if (toDecode_[i]) total += attributes_[i].value.size();
        decoded_.clear();
        // The reserve keeps decoded_ from reallocating, which would leave values already stored in
        // attributes_ pointing to freed memory. Even "&#x10000;" shrinks, from 9 bytes to 4.
        decoded_.reserve(total);  // decoding never lengthens a value
        for (std::size_t i = 0; i < count; ++i) {
            if (!toDecode_[i]) continue;
            const std::string_view value = attributes_[i].value;
            const std::size_t from = decoded_.size();
            const char* p = value.data();
            const char* end = p + value.size();
            while (p < end) {
                const char c = *p;
                if (c == '\t' || c == '\n') {
                    decoded_.push_back(' ');
                    ++p;
                } else if (c == '\r') {
                    decoded_.push_back(' ');
                    p += p + 1 < end && p[1] == '\n' ? 2 : 1;
                } else if (c == '&') {
                    char out[4];
                    int length = 0;
                    reference(p, end, out, length);  // checked while scanning
                    // Appended as it is: a line feed written as "&#10;" survives, while a literal
                    // one becomes a space above.
                    decoded_.append(out, static_cast<std::size_t>(length));
                } else {
                    decoded_.push_back(c);
                    ++p;
                }
            }
            attributes_[i].value = std::string_view(decoded_).substr(from);
        }
    }

    Step endTag(const char*& p) {
        const char* const end = end_;
        if (depth_ == 0) return Step::GiveUp;
        const OpenElement top = open_[depth_ - 1];
        const char* q = p + 2;
        // Nearly always the name just as it was opened, then '>'.
        if (static_cast<std::size_t>(end - q) > top.size &&
            sameName(std::string_view(q, top.size),
                     std::string_view(names_.data() + top.start, top.size)) &&
            !kTables.name[byte(q + top.size)]) {
            q += top.size;
        } else {
            // Reached when the input ends too soon or the name differs. The whole name is scanned
            // first, so an end tag cut after "ro" waits for more input, while "rows" against an
            // open "row" gives up.
            const char* nameBegin = q;
            if (!name(q, end)) return q == end ? Step::NeedMore : Step::GiveUp;
            if (q == end) return tooLong(p);
            if (static_cast<std::size_t>(q - nameBegin) != top.size ||
                std::memcmp(nameBegin, names_.data() + top.start, top.size) != 0)
                return Step::GiveUp;
        }
        while (q < end && isSpace(*q)) ++q;
        if (q == end) return tooLong(p);
        if (*q != '>') return Step::GiveUp;
        // The name is read from names_, where it stays intact until depth_ drops and a later start
        // tag writes over it.
        handler_.endElement(
            XmlAttributes::localName(std::string_view(names_.data() + top.start, top.size)));
        --depth_;
        if (depth_ == 0) place_ = Place::Epilog;
        p = q + 1;
        return Step::Ok;
    }

    // A processing instruction; not reported, as expat reports none here.
    Step instruction(const char*& p) {
        const char* const end = end_;
        const char* q = p + 2;
        // Kept to test the target once its full name is known. The test looks at the first three
        // letters alone, so "xml-stylesheet" gives up as well.
        const char* target = q;
        if (!name(q, end)) return q == end ? Step::NeedMore : Step::GiveUp;
        if (q == end) return Step::NeedMore;
        // "xml" in any case is reserved; the declaration was taken at the start.
        if (q - target >= 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
            (target[2] | 0x20) == 'l')
            return Step::GiveUp;
        if (*q == '?') {
            if (q + 1 == end) return Step::NeedMore;
            if (q[1] != '>') return Step::GiveUp;
            p = q + 2;
            return Step::Ok;
        }
        if (!isSpace(*q)) return Step::GiveUp;
        const std::string_view rest(q, static_cast<std::size_t>(end - q));
        const std::size_t close = rest.find("?>");
        if (close == std::string_view::npos) return tooLong(p);
        if (!validCharacters(q, q + close)) return Step::GiveUp;
        p = q + close + 2;
        return Step::Ok;
    }

    Step declarationOrComment(const char*& p) {
        const char* const end = end_;
        const std::string_view head(p, static_cast<std::size_t>(end - p));
        if (head.size() < 4) return Step::NeedMore;
        if (head.starts_with("<!--")) {
            // XML allows "--" in a comment only as part of its end, so the first one found must be
            // followed by '>'. If it ends the input, the next piece decides.
            const std::size_t close = head.find("--", 4);
            if (close == std::string_view::npos) return tooLong(p);
            if (close + 2 >= head.size()) return Step::NeedMore;
            if (head[close + 2] != '>') return Step::GiveUp;  // "--" inside a comment
            if (!validCharacters(p + 4, p + close)) return Step::GiveUp;
            p += close + 3;
            return Step::Ok;
        }
        constexpr std::string_view kCdata = "<![CDATA[";
        // A head shorter than the nine bytes of the marker waits for more as long as it still
        // matches. A DOCTYPE differs at its third byte and gives up.
        if (head.size() < kCdata.size())
            return kCdata.starts_with(head) ? Step::NeedMore : Step::GiveUp;
        if (!head.starts_with(kCdata) || place_ != Place::Root) return Step::GiveUp;
        const std::size_t close = head.find("]]>", kCdata.size());
        if (close == std::string_view::npos) return tooLong(p);
        const char* q = p + kCdata.size();
        const char* stop = p + close;
        if (!validCharacters(q, stop)) return Step::GiveUp;
        const char* run = q;
        // Line ends are normalized as in text(), but '<' and '&' stand for themselves and need no
        // decoding.
        for (; q < stop; ++q) {
            if (*q != '\r') continue;
            emit(run, q);
            handler_.characters("\n");
            if (q + 1 < stop && q[1] == '\n') ++q;
            run = q + 1;
        }
        emit(run, stop);
        p = stop + 3;
        return Step::Ok;
    }

    struct OpenElement {
        std::size_t start;  // in names_
        std::size_t size;
    };

    XmlHandler& handler_;
    const char* end_ = nullptr;
    Place place_ = Place::Start;
    int depth_ = 0;
    std::array<OpenElement, kMaxXmlDepth> open_{};
    std::vector<char> names_;  // qualified names of the open elements, end to end
    std::array<XmlAttribute, kMaxAttributes> attributes_{};
    std::array<bool, kMaxAttributes> toDecode_{};
    std::string decoded_;
};

}  // namespace

bool scanXml(ChunkSource& source, XmlHandler& handler) {
    Scanner scanner(handler);
    std::string carry;
    try {
        for (;;) {
            // An empty piece means the end of the part. scan() still runs once more, on whatever
            // was carried over, to check that the root has closed.
            const std::span<char> piece = source.next();
            const bool last = piece.empty();
            const char* begin;
            const char* end;
            // With nothing left over, the piece is scanned where it lies. A small carry is copied
            // into the headroom: 100 leftover bytes start 100 bytes before the piece, and the two
            // form one range. A carry larger than the headroom, or one left at the end of the
            // part, is scanned in the string itself with the piece appended.
            if (carry.empty()) {
                begin = piece.data();
                end = begin + piece.size();
            } else if (!last && carry.size() <= kScanHeadroom) {
                char* front = piece.data() - carry.size();
                std::memcpy(front, carry.data(), carry.size());
                begin = front;
                end = piece.data() + piece.size();
            } else {
                carry.append(piece.data(), piece.size());
                begin = carry.data();
                end = begin + carry.size();
            }
            const char* rest = end;
            const Step step = scanner.scan(begin, end, last, rest);
            if (step == Step::GiveUp) return false;
            if (last) return true;
            // begin tells where the range lay. In carry, the finished front is cut off in place;
            // otherwise the tail is copied out of the piece, since next() may reuse that buffer.
            if (begin == carry.data()) {
                carry.erase(0, static_cast<std::size_t>(rest - begin));
            } else {
                carry.assign(rest, end);
            }
            // Applies to unfinished tokens of any kind, including those whose step returns
            // NeedMore without calling tooLong().
            if (carry.size() > kMaxToken) return false;
        }
    } catch (const WorkbookError&) {
        // A WorkbookError from next() or from the handler ends as a plain false, with its message
        // dropped. Exceptions of other types pass through to the caller.
        return false;
    }
}

}  // namespace ratedesk::workbook::xlsx
