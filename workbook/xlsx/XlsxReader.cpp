#include "workbook/xlsx/XlsxReader.h"

#include <algorithm>
#include <unordered_map>

#include "workbook/WorkbookError.h"
#include "workbook/xlsx/Relationships.h"
#include "workbook/xlsx/SharedStrings.h"
#include "workbook/xlsx/WorksheetParser.h"
#include "workbook/xlsx/XmlStream.h"
#include "workbook/xlsx/ZipArchive.h"

namespace ratedesk::workbook::xlsx {

namespace {

struct SheetEntry {
    std::string name;
    std::string relationshipId;
    bool hasRelationshipId = false;
};

class WorkbookPartHandler : public XmlHandler {
  public:
    void startElement(std::string_view name, const XmlAttributes& attributes) override {
        if (name == "sheet") {
            SheetEntry entry;
            if (const auto sheetName = attributes.find("name")) entry.name = *sheetName;
            if (const auto id = attributes.find("id")) {
                entry.relationshipId = *id;
                entry.hasRelationshipId = true;
            }
            sheets.push_back(std::move(entry));
        } else if (name == "workbookPr") {
            if (const auto value = attributes.find("date1904")) {
                date1904 = *value == "1" || *value == "true";
            }
        }
    }
    void endElement(std::string_view) override {}

    std::vector<SheetEntry> sheets;
    bool date1904 = false;
};

const Relationship* findById(const std::vector<Relationship>& rels, std::string_view id) {
    const auto it = std::find_if(rels.begin(), rels.end(),
                                 [&](const Relationship& rel) { return rel.id == id; });
    return it == rels.end() ? nullptr : &*it;
}

const Relationship* findByType(const std::vector<Relationship>& rels, std::string_view kind) {
    const auto it = std::find_if(rels.begin(), rels.end(), [&](const Relationship& rel) {
        return !rel.external && rel.hasType(kind);
    });
    return it == rels.end() ? nullptr : &*it;
}

// Sheets without cells of their own; listed (they are tabs of the workbook)
// but read as empty.
bool isNonWorksheet(const Relationship& rel) {
    return rel.hasType("chartsheet") || rel.hasType("dialogsheet") || rel.hasType("xlMacrosheet") ||
           rel.hasType("xlIntlMacrosheet");
}

std::string workbookPartName(ZipArchive& archive) {
    const auto packageRels = readRelationships(archive, "");
    if (const Relationship* rel = findByType(packageRels, "officeDocument")) {
        if (!archive.find(rel->target))
            throw DamagedWorkbook("the workbook part " + rel->target + " is missing");
        return rel->target;
    }
    // Packages without _rels/.rels exist; Excel's own layout is the only guess.
    if (archive.find("xl/workbook.xml")) return "xl/workbook.xml";
    throw NotAWorkbook("the zip package holds no workbook");
}

}  // namespace

Workbook readXlsx(std::string_view bytes, const XlsxReadOptions& options) {
    ZipArchive archive(bytes);
    const std::string workbookPart = workbookPartName(archive);

    WorkbookPartHandler workbookHandler;
    parseXml(archive, *archive.find(workbookPart), workbookPart, workbookHandler);
    const DateSystem dateSystem =
        workbookHandler.date1904 ? DateSystem::Excel1904 : DateSystem::Excel1900;
    const auto workbookRels = readRelationships(archive, workbookPart);

    auto pool = std::make_shared<StringPool>();
    std::vector<std::uint32_t> sharedStrings;
    if (const Relationship* rel = findByType(workbookRels, "sharedStrings")) {
        const auto entry = archive.find(rel->target);
        if (!entry) throw DamagedWorkbook("the shared strings part " + rel->target + " is missing");
        sharedStrings = readSharedStrings(archive, *entry, rel->target, *pool);
    }

    const WorksheetContext context{pool, sharedStrings, dateSystem};
    std::vector<Sheet> sheets;
    std::vector<std::vector<std::string>> merged;
    // Worksheet part -> the sheet read from it. Sheets that name one part
    // would read it once each: a small package could then list it thousands
    // of times and fill memory with copies of one zip entry.
    std::unordered_map<std::uint64_t, const std::string*> readParts;
    for (const SheetEntry& entry : workbookHandler.sheets) {
        // An empty r:id says the sheet has no part (old Excel macro modules);
        // it holds no cells and is not a tab, so it is left out.
        if (entry.relationshipId.empty() && entry.hasRelationshipId) continue;
        const Relationship* rel = findById(workbookRels, entry.relationshipId);
        if (rel == nullptr || rel->external)
            throw DamagedWorkbook("sheet \"" + entry.name + "\" names relationship \"" +
                                  entry.relationshipId + "\", which " + workbookPart +
                                  " does not have");
        const auto part = archive.find(rel->target);
        if (!part)
            throw DamagedWorkbook("the part " + rel->target + " of sheet \"" + entry.name +
                                  "\" is missing");
        if (isNonWorksheet(*rel)) {
            sheets.push_back(SheetBuilder(entry.name, pool).build());
            merged.emplace_back();
            continue;
        }
        if (const auto [it, added] = readParts.emplace(*part, &entry.name); !added)
            throw DamagedWorkbook("sheets \"" + *it->second + "\" and \"" + entry.name +
                                  "\" name one part, " + rel->target);
        ParsedSheet parsed =
            readWorksheet(archive, *part, rel->target, entry.name, context, options);
        sheets.push_back(std::move(parsed.sheet));
        merged.push_back(std::move(parsed.mergedRanges));
    }
    return Workbook(std::move(sheets), dateSystem, std::move(merged), WorkbookFormat::Xlsx);
}

}  // namespace ratedesk::workbook::xlsx
