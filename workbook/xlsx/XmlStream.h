#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "workbook/xlsx/ZipArchive.h"

namespace ratedesk::workbook::xlsx {

struct XmlAttribute {
    std::string_view name;   // qualified, as written
    std::string_view value;  // references decoded, whitespace normalised
};

// Element and attribute names reach handlers as local names: the prefix is
// dropped, so Transitional and Strict documents (other namespace URIs, any
// prefix) read alike.
class XmlAttributes {
  public:
    explicit XmlAttributes(std::span<const XmlAttribute> attributes) : attributes_(attributes) {}
    // The value of the first attribute with this local name, or nothing.
    std::optional<std::string_view> find(std::string_view localName) const;

    template <typename F>
    void forEach(F&& visit) const {
        for (const XmlAttribute& a : attributes_) visit(localName(a.name), a.value);
    }
    static std::string_view localName(std::string_view qualified) {
        std::size_t i = qualified.size();
        while (i > 0 && qualified[i - 1] != ':') --i;
        return qualified.substr(i);
    }

  private:
    std::span<const XmlAttribute> attributes_;
};

class XmlHandler {
  public:
    virtual ~XmlHandler() = default;
    virtual void startElement(std::string_view name, const XmlAttributes& attributes) = 0;
    virtual void endElement(std::string_view name) = 0;
    // Pieces of character data, in document order; a text may arrive in several.
    virtual void characters(std::string_view) {}
};

// Fills up to buffer.size() bytes of a part; 0 at its end.
using ReadBytes = std::function<std::size_t(std::span<char>)>;

// Streams one zip entry through expat into the handler, in bounded memory.
// Refuses a DOCTYPE (so no entity is ever declared or expanded) and nesting
// deeper than kMaxDepth. Exceptions the handler throws come out of parseXml;
// every fault is DamagedWorkbook naming the part.
inline constexpr int kMaxXmlDepth = 256;
void parseXml(ZipArchive& archive, std::uint64_t entry, const std::string& partName,
              XmlHandler& handler);
void parseXml(const ReadBytes& read, const std::string& partName, XmlHandler& handler);

}  // namespace ratedesk::workbook::xlsx
