/*
 * Turns the relationships part that belongs to a package part into a list of Relationship records
 * whose internal targets are ready-to-use part names. readRelationships derives the name of that
 * part, returns an empty list when the archive has no such entry, and otherwise streams it through
 * a handler that appends one record per Relationship element. Internal targets go through
 * resolveTarget during parsing, so one that climbs above the package root ends the whole read with
 * an exception. External targets are not resolved.
 */
#include "workbook/xlsx/Relationships.h"

#include "workbook/TextCodes.h"
#include "workbook/WorkbookError.h"
#include "workbook/xlsx/XmlStream.h"

namespace ratedesk::workbook::xlsx {

namespace {

// A '%' without two hex digits after it is copied as it stands, so "50%" survives. "a%20b" gives
// "a b", because 2 * 16 + 0 = 32, a space.
std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hexDigitValue(text[i + 1]);
            const int lo = hexDigitValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                // Two here and one from the loop step over the whole three-character escape.
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

class RelationshipsHandler : public XmlHandler {
  public:
    RelationshipsHandler(std::string_view sourcePart, std::vector<Relationship>& out)
        : sourcePart_(sourcePart), out_(out) {}

    void startElement(std::string_view name, const XmlAttributes& attributes) override {
        if (name != "Relationship") return;
        Relationship rel;
        if (const auto id = attributes.find("Id")) rel.id = *id;
        if (const auto type = attributes.find("Type")) rel.type = *type;
        rel.external = attributes.find("TargetMode") == "External";
        if (!rel.external) {
            const std::string target(attributes.find("Target").value_or(""));
            const auto resolved = resolveTarget(sourcePart_, target);
            if (!resolved)
                throw DamagedWorkbook(
                    "relationship " + rel.id + " of " +
                    (sourcePart_.empty() ? std::string("the package") : std::string(sourcePart_)) +
                    " points outside the package: " + target);
            rel.target = *resolved;
        }
        out_.push_back(std::move(rel));
    }
    void endElement(std::string_view) override {}

  private:
    // Both members refer to the caller's data, so the part name and the list must outlive the
    // handler.
    std::string_view sourcePart_;
    std::vector<Relationship>& out_;
};

}  // namespace

bool Relationship::hasType(std::string_view kind) const {
    // The size test keeps the index of the slash in range. A type ending in "/worksheet" matches
    // "worksheet" but not "sheet", since the character before "sheet" is 'k'.
    const std::string_view t(type);
    return t.size() > kind.size() && t.ends_with(kind) && t[t.size() - kind.size() - 1] == '/';
}

std::optional<std::string> resolveTarget(std::string_view sourcePart, std::string_view target) {
    // Decoding comes before splitting, so an encoded slash separates segments and an encoded ".."
    // climbs like a plain one.
    std::string path = percentDecoded(target);
    for (char& c : path)
        if (c == '\\') c = '/';
    std::vector<std::string_view> segments;
    std::string base;
    if (!path.starts_with('/')) {
        const std::size_t slash = sourcePart.rfind('/');
        if (slash != std::string_view::npos) base = std::string(sourcePart.substr(0, slash + 1));
    }
    // From "xl/worksheets/sheet1.xml", the target "../drawings/drawing1.xml" joins to
    // "xl/worksheets/../drawings/drawing1.xml"; ".." drops "worksheets", leaving
    // "xl/drawings/drawing1.xml". The segments are views into this string, so it must outlive
    // them.
    const std::string joined = base + path;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        const std::string_view segment(joined.data() + start, end - start);
        if (segment == "..") {
            if (segments.empty()) return std::nullopt;
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string resolved;
    for (const std::string_view segment : segments) {
        if (!resolved.empty()) resolved.push_back('/');
        resolved.append(segment);
    }
    return resolved;
}

std::string relationshipsPartOf(std::string_view partName) {
    const std::size_t slash = partName.rfind('/');
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : partName.substr(0, slash + 1);
    const std::string_view file =
        slash == std::string_view::npos ? partName : partName.substr(slash + 1);
    return std::string(folder) + "_rels/" + std::string(file) + ".rels";
}

std::vector<Relationship> readRelationships(ZipArchive& archive, std::string_view sourcePart) {
    std::vector<Relationship> out;
    const std::string relsPart = relationshipsPartOf(sourcePart);
    const auto entry = archive.find(relsPart);
    if (!entry) return out;
    RelationshipsHandler handler(sourcePart, out);
    parseXml(archive, *entry, relsPart, handler);
    return out;
}

}  // namespace ratedesk::workbook::xlsx
