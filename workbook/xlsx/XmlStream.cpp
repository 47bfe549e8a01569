/*
 * Drives expat over a stream of bytes and passes elements and text on to an XmlHandler. parseXml
 * reads chunks straight into expat's own buffer, and expat calls back into the static functions
 * here, which reach the handler through a shared ParseState. The first fault in a callback is
 * stored there, stops the parser, and is thrown again once control is back in C++ code.
 */
#include "workbook/xlsx/XmlStream.h"

#include <expat.h>

#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "workbook/WorkbookError.h"

namespace ratedesk::workbook::xlsx {

std::optional<std::string_view> XmlAttributes::find(std::string_view name) const {
    // Prefixes are ignored, so if two attributes share a local name the one written first wins.
    for (const XmlAttribute& a : attributes_)
        if (localName(a.name) == name) return a.value;
    return std::nullopt;
}

namespace {

// Bytes asked for per read. It must fit in an int, since expat takes its lengths as int.
constexpr std::size_t kChunk = 256 * 1024;

struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// Expat is C: nothing may unwind through it, so faults are parked here and
// rethrown once XML_ParseBuffer returns.
struct ParseState {
    // Borrowed from the unique_ptr in parseXml, which frees it.
    XML_Parser parser;
    XmlHandler& handler;
    const std::string& partName;
    int depth = 0;
    std::exception_ptr failure;
    std::vector<XmlAttribute> attributes;  // reused for every element

    // Keeps the first fault, as later ones may just follow from it. XML_FALSE makes the stop final
    // rather than a pause that could be resumed.
    void fail(std::exception_ptr error) {
        if (!failure) failure = std::move(error);
        XML_StopParser(parser, XML_FALSE);
    }
};

ParseState& stateOf(void* data) { return *static_cast<ParseState*>(data); }

void onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    ParseState& state = stateOf(data);
    // Expat may still deliver some callbacks after XML_StopParser, such as the end of an empty
    // element. The handler must not see them once it has failed.
    if (state.failure) return;
    // The root element has depth 1, so 256 levels pass and the 257th is refused before the handler
    // hears of it.
    if (++state.depth > kMaxXmlDepth) {
        state.fail(std::make_exception_ptr(DamagedWorkbook(
            state.partName + " nests XML elements deeper than " + std::to_string(kMaxXmlDepth))));
        return;
    }
    try {
        state.attributes.clear();
        // Expat passes names and values alternately and ends the array with a null. The views
        // point into its memory and hold during this callback alone, so a handler must copy what
        // it wants to keep.
        for (const XML_Char** p = attributes; *p != nullptr; p += 2)
            state.attributes.push_back({p[0], p[1]});
        state.handler.startElement(XmlAttributes::localName(name), XmlAttributes(state.attributes));
    } catch (...) {
        state.fail(std::current_exception());
    }
}

void onEnd(void* data, const XML_Char* name) {
    ParseState& state = stateOf(data);
    if (state.failure) return;
    --state.depth;
    try {
        state.handler.endElement(XmlAttributes::localName(name));
    } catch (...) {
        state.fail(std::current_exception());
    }
}

void onText(void* data, const XML_Char* text, int length) {
    ParseState& state = stateOf(data);
    if (state.failure) return;
    try {
        state.handler.characters(std::string_view(text, static_cast<std::size_t>(length)));
    } catch (...) {
        state.fail(std::current_exception());
    }
}

void refuseDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    ParseState& state = stateOf(data);
    state.fail(std::make_exception_ptr(
        DamagedWorkbook(state.partName + ": this reader refuses XML with a DOCTYPE")));
}

void refuseEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                  const XML_Char*, const XML_Char*, const XML_Char*) {
    ParseState& state = stateOf(data);
    state.fail(std::make_exception_ptr(
        DamagedWorkbook(state.partName + ": this reader refuses XML with a DOCTYPE or entities")));
}

}  // namespace

// The reader is captured by reference and lives until the parse has finished.
void parseXml(ZipArchive& archive, std::uint64_t entry, const std::string& partName,
              XmlHandler& handler) {
    ZipArchive::Reader reader(archive, entry, partName);
    parseXml([&](std::span<char> buffer) { return reader.read(buffer); }, partName, handler);
}

void parseXml(const ReadBytes& read, const std::string& partName, XmlHandler& handler) {
    // Owned from the start, so the throws below free the parser too.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
    if (!parser) throw std::bad_alloc();
    ParseState state{parser.get(), handler, partName, 0, {}, {}};
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    XML_SetStartDoctypeDeclHandler(parser.get(), refuseDoctype);
    XML_SetEntityDeclHandler(parser.get(), refuseEntity);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    for (;;) {
        void* buffer = XML_GetBuffer(parser.get(), static_cast<int>(kChunk));
        // Null here means that expat could not get memory, as the requested size is a fixed
        // positive number.
        if (buffer == nullptr) throw std::bad_alloc();
        const std::size_t n = read(std::span<char>(static_cast<char*>(buffer), kChunk));
        // A read of 0 bytes is passed on as the final piece. That call is what makes expat report
        // a document that is empty or ends inside an element.
        const bool last = n == 0;
        const XML_Status status = XML_ParseBuffer(parser.get(), static_cast<int>(n), last);
        // Must come before the status test: a stopped parser also returns an error status, and the
        // handler's own exception would be replaced by a message about malformed XML.
        if (state.failure) std::rethrow_exception(state.failure);
        if (status != XML_STATUS_OK)
            throw DamagedWorkbook(partName + " is not well-formed XML (line " +
                                  std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
                                  XML_ErrorString(XML_GetErrorCode(parser.get())) + ")");
        if (last) break;
    }
}

}  // namespace ratedesk::workbook::xlsx
