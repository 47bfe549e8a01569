// The sheet scanner against expat, event by event: for each document the
// scanner either reports exactly what expat reports, or gives up; it never
// reports anything for a document expat refuses. Each document is also fed
// in pieces of every size from 1 byte up, so that every token is split at
// every offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "workbook/WorkbookError.h"
#include "workbook/xlsx/SheetScanner.h"
#include "workbook/xlsx/XmlStream.h"

namespace ratedesk::workbook::xlsx {
namespace {

// The events as one text: "<name a=v>" "</name>" and character data
// between them joined, so that how the data was split does not count.
class Recorder : public XmlHandler {
  public:
    void startElement(std::string_view name, const XmlAttributes& attributes) override {
        log += "<" + std::string(name);
        attributes.forEach([&](std::string_view attr, std::string_view value) {
            log += " " + std::string(attr) + "=[" + std::string(value) + "]";
        });
        log += ">";
    }
    void endElement(std::string_view name) override { log += "</" + std::string(name) + ">"; }
    void characters(std::string_view text) override { log += text; }
    std::string log;
};

ReadBytes readerOf(const std::string& text, std::size_t piece) {
    return [&text, piece, pos = std::size_t{0}](std::span<char> buffer) mutable {
        const std::size_t n = std::min({buffer.size(), piece, text.size() - pos});
        std::memcpy(buffer.data(), text.data() + pos, n);
        pos += n;
        return n;
    };
}

// Expat's events, or nothing when it refuses the document.
std::optional<std::string> expatEvents(const std::string& xml) {
    Recorder recorder;
    try {
        parseXml(readerOf(xml, xml.size() + 1), "part", recorder);
    } catch (const WorkbookError&) {
        return std::nullopt;
    }
    return recorder.log;
}

std::optional<std::string> scannerEvents(const std::string& xml, std::size_t piece) {
    Recorder recorder;
    ReadChunks chunks(readerOf(xml, piece), std::max<std::size_t>(piece, 1));
    if (!scanXml(chunks, recorder)) return std::nullopt;
    return recorder.log;
}

struct Document {
    const char* name;
    std::string xml;
    bool scanned;  // the scanner reads it itself rather than giving up
};

// Test output shows a document by its name, not as bytes.
void PrintTo(const Document& d, std::ostream* os) {
    *os << d.name << " (" << d.xml.size() << " bytes, " << (d.scanned ? "scanned" : "given up")
        << ")";
}

std::string sheet(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet>" + body +
           "</worksheet>";
}

std::string nested(int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<a>";
    for (int i = 0; i < depth; ++i) xml += "</a>";
    return xml;
}

// A document by its name.
struct Named {
    const char* name;
    std::string xml;
};

const std::vector<Document>& documents() {
    // Read by the scanner.
    static const Named scanned[] = {
        {"cells", sheet(R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c>)"
                        R"(<c r='B1' s="2"><v>-1.5E+3</v></c><c r="C1"/></row></sheetData>)")},
        {"no_declaration", "<a><b/></a>"},
        {"bom", "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?><a/>"},
        {"prefixes_by_local_name",
         R"(<x:worksheet xmlns:x="u"><x:c x:r="A1">1</x:c></x:worksheet>)"},
        {"whitespace_in_tags", "<a  b = \"1\"\n\tc='2' ><d\r\n/></a >"},
        {"references",
         "<a t=\"&lt;&amp;&gt;&quot;&apos;&#65;&#x42;&#x1F600;\">&#10;&#13;&#x9;"
         "&lt;&amp;&gt;&quot;&apos;&#x00e9;&#0065;</a>"},
        {"line_ends_in_text", "<a>1\r\n2\r3\n4\r\n\r\n</a>"},
        {"line_ends_in_attributes", "<a v=\"1\r\n2\r3\n4\t5&#10;6&#9;7\"/>"},
        {"comments_and_instructions",
         "<?xml version=\"1.0\"?><!-- head --><?pi data?><a><!----><!-- - --><?p?>x<?q \r?></a>"
         "<!-- tail --> <?r?>"},
        {"cdata", "<a><![CDATA[<b>&amp;]]\r\n]]></a>"},
        {"utf8",
         "<a b=\"\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80\">\xC2\x80\xEF\xBF\xBD\xF4\x8F\xBF\xBD</a>"},
        {"right_bracket_and_gt", "<a>]] > ]>]</a>"},
        {"depth_256", nested(256)},
    };
    // Left to expat, which reads or refuses them.
    static const Named givenUp[] = {
        {"doctype", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"},
        {"undeclared_entity", "<a>&nbsp;</a>"},
        {"entity_in_attribute", "<a b=\"&e;\"/>"},
        {"char_ref_not_a_char", "<a>&#0;</a>"},
        {"char_ref_surrogate", "<a>&#xD800;</a>"},
        {"char_ref_upper_x", "<a>&#X41;</a>"},
        {"char_ref_too_large", "<a>&#x110000;</a>"},
        {"latin1_declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>"},
        {"utf16_bom", std::string("\xFF\xFE<\0a\0/\0>\0", 10)},
        {"version_1_1", "<?xml version=\"1.1\"?><a/>"},
        {"declaration_not_first", " <?xml version=\"1.0\"?><a/>"},
        {"invalid_utf8", "<a>\xC3\x28</a>"},
        {"overlong_utf8", "<a>\xC0\xAF</a>"},
        {"utf8_surrogate", "<a>\xED\xA0\x80</a>"},
        {"utf8_fffe", "<a>\xEF\xBF\xBE</a>"},
        {"truncated_utf8", "<a>\xE6\x9D</a>"},
        {"control_character", "<a>\x01</a>"},
        {"control_in_attribute", "<a b=\"\x1F\"/>"},
        {"nul", std::string("<a>\0</a>", 8)},
        {"mismatched_names", "<a><b></a></b>"},
        {"mismatched_prefix", "<x:a></y:a>"},
        {"unclosed", "<a><b></b>"},
        {"empty_document", ""},
        {"only_declaration", "<?xml version=\"1.0\"?>"},
        {"two_roots", "<a/><b/>"},
        {"text_after_root", "<a/>x"},
        {"text_before_root", "x<a/>"},
        {"lt_in_attribute", "<a b=\"<\"/>"},
        {"bare_ampersand", "<a>a & b</a>"},
        {"cdata_end_in_text", "<a>]]></a>"},
        {"unquoted_attribute", "<a b=1/>"},
        {"attributes_unseparated", "<a b=\"1\"c=\"2\"/>"},
        {"duplicate_attribute", "<a b=\"1\" b=\"2\"/>"},
        {"double_hyphen_in_comment", "<a><!-- a -- b --></a>"},
        {"comment_ending_in_hyphen", "<a><!-- a ---></a>"},
        {"pi_target_xml", "<a><?xml version=\"1.0\"?></a>"},
        {"pi_without_space", "<a><?p?x ?></a>"},
        {"cdata_outside_root", "<![CDATA[x]]><a/>"},
        {"space_after_lt", "< a/>"},
        {"depth_257", nested(257)},
    };
    static const std::vector<Document> table = [] {
        std::vector<Document> all;
        for (const auto& [name, xml] : scanned) all.push_back({name, xml, true});
        for (const auto& [name, xml] : givenUp) all.push_back({name, xml, false});
        return all;
    }();
    return table;
}

class ScannerDocument : public testing::TestWithParam<Document> {};

TEST_P(ScannerDocument, MatchesExpatOrGivesUp) {
    const Document& d = GetParam();
    const auto expat = expatEvents(d.xml);
    const auto whole = scannerEvents(d.xml, d.xml.size() + 1);
    EXPECT_EQ(whole.has_value(), d.scanned) << (whole ? *whole : "gave up");
    if (whole) {
        ASSERT_TRUE(expat) << "expat refuses what the scanner read: " << *whole;
        EXPECT_EQ(*whole, *expat);
    }
    // Every token split at every offset: the same outcome.
    for (std::size_t piece = 1; piece <= d.xml.size(); ++piece) {
        const auto split = scannerEvents(d.xml, piece);
        ASSERT_EQ(split, whole) << "pieces of " << piece << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Xml, ScannerDocument, testing::ValuesIn(documents()),
                         [](const testing::TestParamInfo<Document>& info) {
                             return std::string(info.param.name);
                         });

// A failure of the handler or the source is a signal to hand the part to
// expat, not an error of its own.
TEST(Scanner, GivesUpWhereTheHandlerOrTheSourceThrows) {
    struct Throwing : Recorder {
        void endElement(std::string_view name) override {
            if (name == "c") throw DamagedWorkbook("cell fault");
        }
    } handler;
    const std::string xml = "<a><c/></a>";
    ReadChunks chunks(readerOf(xml, 4));
    EXPECT_FALSE(scanXml(chunks, handler));

    Recorder recorder;
    ReadChunks failing([](std::span<char>) -> std::size_t { throw DamagedWorkbook("CRC"); });
    EXPECT_FALSE(scanXml(failing, recorder));
}

// A token longer than the room in front of a piece is carried whole.
TEST(Scanner, CarriesTokensLongerThanTheHeadroom) {
    const std::string value(3 * kScanHeadroom, 'v');
    const std::string xml = "<a b=\"" + value + "\">" + value + "</a>";
    for (const std::size_t piece : {std::size_t{4096}, kScanHeadroom - 1, kScanHeadroom + 7}) {
        Recorder recorder;
        ReadChunks chunks(readerOf(xml, piece), piece);
        ASSERT_TRUE(scanXml(chunks, recorder)) << piece;
        EXPECT_EQ(recorder.log, "<a b=[" + value + "]>" + value + "</a>") << piece;
    }
}

}  // namespace
}  // namespace ratedesk::workbook::xlsx
