/*
 * Streams the shared string table into a StringPool and returns the pool index of each item in
 * document order, which is how a position in the table maps to a pooled string. The handler passes
 * the events inside an item to a StringItemText, which gathers the visible text and decodes its
 * escapes when the item ends. Events outside an item are ignored.
 */
#include "workbook/xlsx/SharedStrings.h"

#include "workbook/TextCodes.h"

namespace ratedesk::workbook::xlsx {

namespace {

// The code unit of an escape "_xHHHH_" starting at pos, or -1.
int escapeAt(const std::string& text, std::size_t pos) {
    // An escape is seven characters long. The length test comes first, so any pos, even one at the
    // end of the text, can be passed in.
    if (pos + 7 > text.size() || text[pos] != '_' || text[pos + 1] != 'x' || text[pos + 6] != '_')
        return -1;
    int value = 0;
    for (std::size_t i = pos + 2; i < pos + 6; ++i) {
        const int digit = hexDigitValue(text[i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

class SharedStringsHandler : public XmlHandler {
  public:
    explicit SharedStringsHandler(StringPool& pool) : pool_(pool) {}

    void startElement(std::string_view name, const XmlAttributes&) override {
        if (inItem_) {
            item_.start(name);
        } else if (name == "si") {
            inItem_ = true;
            item_.clear();
        }
    }
    void endElement(std::string_view name) override {
        if (!inItem_) return;
        if (name == "si") {
            inItem_ = false;
            // The finished text is moved into the pool call. The collector is reused, and clear()
            // at the next item resets it. Every item adds an index, even an empty one, or later
            // positions would shift.
            indexes_.push_back(pool_.add(std::move(item_.finish())));
            return;
        }
        item_.end(name);
    }
    void characters(std::string_view text) override {
        if (inItem_) item_.characters(text);
    }

    // Empties the handler's list, so it is for one call after parsing.
    std::vector<std::uint32_t> take() { return std::move(indexes_); }

  private:
    StringPool& pool_;
    StringItemText item_;
    bool inItem_ = false;
    std::vector<std::uint32_t> indexes_;
};

}  // namespace

void decodeEscapes(std::string& text) {
    std::size_t pos = text.find("_x");
    if (pos == std::string::npos) return;
    std::string out(text, 0, pos);
    while (pos < text.size()) {
        int unit = escapeAt(text, pos);
        if (unit < 0) {
            // Moving on one character at a time, and never rereading output, keeps "_x005F_x0041_"
            // from being decoded twice: the first escape gives "_", and the "x0041_" left over no
            // longer starts with an underscore.
            out.push_back(text[pos++]);
            continue;
        }
        pos += 7;
        std::uint32_t cp = static_cast<std::uint32_t>(unit);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            const int low = escapeAt(text, pos);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // "_xD83D__xDE00_" gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, one character
                // from two escapes.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
                pos += 7;
            } else {
                cp = 0xFFFD;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        appendUtf8(out, cp);
    }
    text = std::move(out);
}

void StringItemText::start(std::string_view name) {
    if (name == "rPh")
        ++phoneticDepth_;
    else if (name == "t")
        inText_ = true;
}

void StringItemText::end(std::string_view name) {
    if (name == "rPh") {
        // The count must not go negative, because characters() keeps text only while it is zero.
        if (phoneticDepth_ > 0) --phoneticDepth_;
    } else if (name == "t") {
        inText_ = false;
    }
}

std::vector<std::uint32_t> readSharedStrings(ZipArchive& archive, std::uint64_t entry,
                                             const std::string& partName, StringPool& pool) {
    SharedStringsHandler handler(pool);
    parseXml(archive, entry, partName, handler);
    return handler.take();
}

}  // namespace ratedesk::workbook::xlsx
