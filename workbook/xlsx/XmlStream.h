#pragma once

#include <string>
#include <string_view>

#include "workbook/xlsx/ZipArchive.h"

namespace ratedesk::workbook::xlsx {

// Element and attribute names reach handlers as local names: the prefix is
// dropped, so Transitional and Strict documents (other namespace URIs, any
// prefix) read alike.
class XmlAttributes {
  public:
    explicit XmlAttributes(const char** pairs) : pairs_(pairs) {}
    // The value of the attribute with this local name, or nothing.
    const char* find(std::string_view localName) const;

    template <typename F>
    void forEach(F&& visit) const {
        for (const char** p = pairs_; *p != nullptr; p += 2) visit(localName(p[0]), p[1]);
    }
    static std::string_view localName(const char* qualified);

  private:
    const char** pairs_;
};

class XmlHandler {
  public:
    virtual ~XmlHandler() = default;
    virtual void startElement(std::string_view name, const XmlAttributes& attributes) = 0;
    virtual void endElement(std::string_view name) = 0;
    // Pieces of character data, in document order; a text may arrive in several.
    virtual void characters(std::string_view) {}
};

// Streams one zip entry through expat into the handler, in bounded memory.
// Refuses a DOCTYPE (so no entity is ever declared or expanded) and nesting
// deeper than kMaxDepth. Exceptions the handler throws come out of parseXml;
// every fault is DamagedWorkbook naming the part.
inline constexpr int kMaxXmlDepth = 256;
void parseXml(ZipArchive& archive, std::uint64_t entry, const std::string& partName,
              XmlHandler& handler);

}  // namespace ratedesk::workbook::xlsx
