#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "workbook/Sheet.h"
#include "workbook/xlsx/XmlStream.h"
#include "workbook/xlsx/ZipArchive.h"

namespace ratedesk::workbook::xlsx {

// Decodes the _xHHHH_ escapes OOXML uses for characters XML cannot carry
// (control characters, or a literal "_x0041_" written as "_x005F_x0041_"),
// in place. UTF-16 surrogate pairs combine; a lone surrogate becomes U+FFFD.
void decodeEscapes(std::string& text);

// Collects the text of a string item (<si> or <is>): plain <t>, or rich-text
// runs <r><t> concatenated; phonetic runs (<rPh>) are not part of the text.
// Whitespace is kept as stored, with or without xml:space="preserve".
class StringItemText {
  public:
    // Feed every element event inside the item.
    void start(std::string_view name);
    void end(std::string_view name);
    void characters(std::string_view text) {
        if (inText_ && phoneticDepth_ == 0) text_.append(text);
    }
    void clear() {
        text_.clear();
        inText_ = false;
        phoneticDepth_ = 0;
    }
    // The decoded text; valid until the next clear().
    std::string& finish() {
        decodeEscapes(text_);
        return text_;
    }

  private:
    std::string text_;
    bool inText_ = false;
    int phoneticDepth_ = 0;
};

// Reads the shared string table into the pool; returns the pool index of each
// shared string.
std::vector<std::uint32_t> readSharedStrings(ZipArchive& archive, std::uint64_t entry,
                                             const std::string& partName, StringPool& pool);

}  // namespace ratedesk::workbook::xlsx
