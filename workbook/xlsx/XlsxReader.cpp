/*
 * Turns the bytes of an OOXML package into a Workbook, or lists the solid-filled cells of one of
 * its sheets. Both entry points begin alike: open the zip, find the workbook part, collect its
 * sheet entries, and use the workbook's relationships to get from an entry to a worksheet part.
 * readXlsx then loads the shared strings before the worksheets, because cells refer to them by
 * index. readSolidFills loads the styles part first, because a cell carries no colour of its own,
 * just the number of a format. Both take their sheets from listedSheets, which keeps a sheet index
 * meaning the same in each.
 */
#include "workbook/xlsx/XlsxReader.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_map>

#include "workbook/WorkbookError.h"
#include "workbook/xlsx/Relationships.h"
#include "workbook/xlsx/SharedStrings.h"
#include "workbook/xlsx/WorksheetParser.h"
#include "workbook/xlsx/XmlStream.h"
#include "workbook/xlsx/ZipArchive.h"

namespace ratedesk::workbook::xlsx {

namespace {

// One sheet element of the workbook part, held as owned strings because the attribute views end
// with the parser callback.
struct SheetEntry {
    std::string name;
    std::string relationshipId;
    // Tells an empty id from an absent one, since both leave relationshipId empty. listedSheets
    // drops the first kind and keeps the second.
    bool hasRelationshipId = false;
};

// Collects the sheet entries in document order, which becomes the sheet order of the workbook, and
// the date system flag.
class WorkbookPartHandler : public XmlHandler {
  public:
    void startElement(std::string_view name, const XmlAttributes& attributes) override {
        if (name == "sheet") {
            SheetEntry entry;
            if (const auto sheetName = attributes.find("name")) entry.name = *sheetName;
            // Attributes are matched by local name, so this finds r:id under any prefix. sheetId
            // is another name and does not match.
            if (const auto id = attributes.find("id")) {
                entry.relationshipId = *id;
                entry.hasRelationshipId = true;
            }
            sheets.push_back(std::move(entry));
        } else if (name == "workbookPr") {
            if (const auto value = attributes.find("date1904")) {
                // Both spellings of an XML boolean count as true. Other values, or no attribute,
                // leave the 1900 system in force.
                date1904 = *value == "1" || *value == "true";
            }
        }
    }
    void endElement(std::string_view) override {}

    std::vector<SheetEntry> sheets;
    bool date1904 = false;
};

// The pointer aims into rels, so the vector must outlive it and stay unchanged. Null means no
// relationship has this id.
const Relationship* findById(const std::vector<Relationship>& rels, std::string_view id) {
    const auto it = std::find_if(rels.begin(), rels.end(),
                                 [&](const Relationship& rel) { return rel.id == id; });
    return it == rels.end() ? nullptr : &*it;
}

// The first match in document order wins. External relationships are passed over because their
// targets lie outside the package and could not be looked up in the archive. The pointer lives as
// long as rels stays unchanged.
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

// Whatever name comes back has been found in the archive, on both paths. The callers rely on this
// when they dereference archive.find(workbookPart) without a test.
std::string workbookPartName(ZipArchive& archive) {
    const auto packageRels = readRelationships(archive, "");
    if (const Relationship* rel = findByType(packageRels, "officeDocument")) {
        // A relationship that names an absent part is damage and ends the search. The fixed path
        // below is tried just when no such relationship exists.
        if (!archive.find(rel->target))
            throw DamagedWorkbook("the workbook part " + rel->target + " is missing");
        return rel->target;
    }
    // Packages without _rels/.rels exist; Excel's own layout is the only guess.
    if (archive.find("xl/workbook.xml")) return "xl/workbook.xml";
    throw NotAWorkbook("the zip package holds no workbook");
}

// The sheet entries that readXlsx turns into sheets, in its order. An empty
// r:id says the sheet has no part (old Excel macro modules); it holds no
// cells and is not a tab, so it is left out.
std::vector<SheetEntry> listedSheets(const std::vector<SheetEntry>& entries) {
    // Entries keep their order, since positions in this list are the sheet indexes. One with no id
    // attribute at all stays in, and readXlsx then has to find a relationship for its empty id or
    // throws.
    std::vector<SheetEntry> listed;
    for (const SheetEntry& entry : entries)
        if (!(entry.relationshipId.empty() && entry.hasRelationshipId)) listed.push_back(entry);
    return listed;
}

// Takes exactly eight hex digits, alpha first: "FFFF0000" gives 0xFFFF0000. Six digits, a "#" or a
// stray letter give nothing.
std::optional<std::uint32_t> argbOf(std::string_view hex) {
    std::uint32_t value = 0;
    if (hex.size() != 8) return std::nullopt;
    const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    // from_chars stops at the first character that is no digit without reporting an error, so the
    // end must be checked too: "FF00ZZ00" stops after four.
    if (error != std::errc() || end != hex.data() + hex.size()) return std::nullopt;
    return value;
}

// Reads a whole decimal number. "12" gives 12, while "12a", "-1", an empty text, an absent
// attribute or a number too big for size_t give nothing.
std::optional<std::size_t> indexOf(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

// Colours in ARGB. A background of 0 also stands for one the styles part does not give as rgb.
struct SolidColours {
    std::uint32_t foreground = 0;
    std::uint32_t background = 0;
};

// The fills of the styles part and, per cell format, the solid one it names.
class StylesHandler : public XmlHandler {
  public:
    void startElement(std::string_view name, const XmlAttributes& attributes) override {
        // The two flags limit counting to the right lists. Styles parts also hold fill elements
        // under dxfs and xf elements under cellStyleXfs, and counting those would shift the
        // positions that cells and formats use as indexes. For the same reason an xf with an
        // unreadable fillId still takes a slot.
        if (name == "fills")
            inFills_ = true;
        else if (name == "cellXfs")
            inCellFormats_ = true;
        else if (inFills_ && name == "fill")
            fills_.push_back({});
        else if (inFills_ && !fills_.empty() && name == "patternFill")
            fills_.back().solid = attributes.find("patternType") == "solid";
        else if (inFills_ && !fills_.empty() && (name == "fgColor" || name == "bgColor")) {
            // Theme or indexed colours have no rgb attribute and leave the colour unset, and
            // solidOf reports no fill when the foreground is unset.
            if (const auto rgb = attributes.find("rgb"))
                (name == "fgColor" ? fills_.back().foreground : fills_.back().background) =
                    argbOf(*rgb);
        } else if (inCellFormats_ && name == "xf")
            formatFills_.push_back(indexOf(attributes.find("fillId")));
    }
    void endElement(std::string_view name) override {
        if (name == "fills") inFills_ = false;
        if (name == "cellXfs") inCellFormats_ = false;
    }

    // The solid colours of cell format `format`, if it has them.
    std::optional<SolidColours> solidOf(std::size_t format) const {
        // Two lookups, each with its range checked because the numbers come from the file. A cell
        // with s="3" reads formatFills_[3]; if that holds 2, the colours are those of fills_[2].
        if (format >= formatFills_.size() || !formatFills_[format]) return std::nullopt;
        const std::size_t fill = *formatFills_[format];
        if (fill >= fills_.size() || !fills_[fill].solid || !fills_[fill].foreground)
            return std::nullopt;
        return SolidColours{*fills_[fill].foreground, fills_[fill].background.value_or(0)};
    }

  private:
    struct Fill {
        bool solid = false;
        std::optional<std::uint32_t> foreground, background;
    };
    // True between the start and end tags of the list in question.
    bool inFills_ = false, inCellFormats_ = false;
    std::vector<Fill> fills_;
    // Indexed by cell format; holds the fill index, or nothing where the xf gave no usable one.
    std::vector<std::optional<std::size_t>> formatFills_;
};

// The cells of a worksheet whose format is solid-filled. Cells without an
// "r" follow the one before them, as the sheet reader places them.
class FilledCellsHandler : public XmlHandler {
  public:
    // Keeps a reference, so the styles handler must outlive this one and be filled before the
    // worksheet is parsed.
    explicit FilledCellsHandler(const StylesHandler& styles) : styles_(styles) {}
    void startElement(std::string_view name, const XmlAttributes& attributes) override {
        if (name == "row") {
            const auto number = indexOf(attributes.find("r"));
            // Row numbers in the file start at 1 and row_ at 0, so r="3" gives row_ 2 and nextRow_
            // 3. An r of 0 is treated as absent, as subtracting 1 would wrap around.
            row_ = number && *number > 0 ? *number - 1 : nextRow_;
            nextRow_ = row_ + 1;
            nextCol_ = 0;
        } else if (name == "c") {
            CellPosition at{row_, nextCol_};
            if (const auto ref = attributes.find("r"))
                if (const auto parsed = parseCellName(*ref)) at = *parsed;
            // Moved on before the return below, so that cells without a format still count for
            // placement. After r="C3" the column is 2 and nextCol_ becomes 3, which puts a
            // following cell without r in D3.
            nextCol_ = at.col + 1;
            const auto format = indexOf(attributes.find("s"));
            if (!format) return;
            if (const auto solid = styles_.solidOf(*format))
                cells.push_back({at, solid->foreground, solid->background});
        }
    }
    void endElement(std::string_view) override {}

    std::vector<CellFill> cells;

  private:
    const StylesHandler& styles_;
    // All zero-based. nextRow_ and nextCol_ are where an element without its own reference goes.
    std::size_t row_ = 0, nextRow_ = 0, nextCol_ = 0;
};

}  // namespace

std::vector<CellFill> readSolidFills(std::string_view bytes, std::size_t sheetIndex) {
    ZipArchive archive(bytes);
    const std::string workbookPart = workbookPartName(archive);
    WorkbookPartHandler workbookHandler;
    parseXml(archive, *archive.find(workbookPart), workbookPart, workbookHandler);
    const auto sheets = listedSheets(workbookHandler.sheets);
    if (sheetIndex >= sheets.size())
        throw NoSuchSheet(std::to_string(sheetIndex) + " (the workbook has " +
                          std::to_string(sheets.size()) + ")");
    const auto workbookRels = readRelationships(archive, workbookPart);
    const Relationship* sheetRel = findById(workbookRels, sheets[sheetIndex].relationshipId);
    // Unlike readXlsx, which throws for a missing relationship or part, this answers with no
    // fills. Sheets without cells give the same answer.
    if (sheetRel == nullptr || sheetRel->external || isNonWorksheet(*sheetRel)) return {};
    const auto sheetPart = archive.find(sheetRel->target);
    if (!sheetPart) return {};

    // With no styles part the tables stay empty, solidOf finds nothing and the result is empty.
    StylesHandler styles;
    if (const Relationship* rel = findByType(workbookRels, "styles"))
        if (const auto entry = archive.find(rel->target))
            parseXml(archive, *entry, rel->target, styles);
    FilledCellsHandler filled(styles);
    parseXml(archive, *sheetPart, sheetRel->target, filled);
    // The move is needed: a member of a local object is not moved implicitly on return and would
    // be copied.
    return std::move(filled.cells);
}

Workbook readXlsx(std::string_view bytes, const XlsxReadOptions& options) {
    ZipArchive archive(bytes);
    const std::string workbookPart = workbookPartName(archive);

    WorkbookPartHandler workbookHandler;
    parseXml(archive, *archive.find(workbookPart), workbookPart, workbookHandler);
    const DateSystem dateSystem =
        workbookHandler.date1904 ? DateSystem::Excel1904 : DateSystem::Excel1900;
    const auto workbookRels = readRelationships(archive, workbookPart);

    // One pool serves the shared strings and all the sheets, so an index into it means the same
    // string throughout the workbook.
    auto pool = std::make_shared<StringPool>();
    std::vector<std::uint32_t> sharedStrings;
    if (const Relationship* rel = findByType(workbookRels, "sharedStrings")) {
        const auto entry = archive.find(rel->target);
        if (!entry) throw DamagedWorkbook("the shared strings part " + rel->target + " is missing");
        sharedStrings = readSharedStrings(archive, *entry, rel->target, *pool);
    }

    // The context holds a view of sharedStrings, not a copy. The vector must be complete by now
    // and must not change until the last worksheet is read.
    const WorksheetContext context{pool, sharedStrings, dateSystem};
    std::vector<Sheet> sheets;
    // Runs parallel to sheets, so each branch below that adds a sheet must also add an entry here,
    // even an empty one.
    std::vector<std::vector<std::string>> merged;
    // Worksheet part -> the sheet read from it. Sheets that name one part
    // would read it once each: a small package could then list it thousands
    // of times and fill memory with copies of one zip entry.
    std::unordered_map<std::uint64_t, const std::string*> readParts;
    const std::vector<SheetEntry> listed = listedSheets(workbookHandler.sheets);
    for (const SheetEntry& entry : listed) {
        const Relationship* rel = findById(workbookRels, entry.relationshipId);
        if (rel == nullptr || rel->external)
            throw DamagedWorkbook("sheet \"" + entry.name + "\" names relationship \"" +
                                  entry.relationshipId + "\", which " + workbookPart +
                                  " does not have");
        // Tested before the kind of sheet is looked at, so a chart sheet whose part is absent is
        // refused as well, though its part is never read.
        const auto part = archive.find(rel->target);
        if (!part)
            throw DamagedWorkbook("the part " + rel->target + " of sheet \"" + entry.name +
                                  "\" is missing");
        if (isNonWorksheet(*rel)) {
            sheets.push_back(SheetBuilder(entry.name, pool).build());
            merged.emplace_back();
            continue;
        }
        // emplace leaves an existing entry alone, so on a repeat the iterator leads to the first
        // sheet's name for the message. Sheets without cells never get here and may share a part.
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
