/*
 * Builds the XML text of the fixed and small parts of an OOXML spreadsheet package: content types,
 * relationships, workbook, document properties, styles and theme. Parts that never vary come back
 * as views of string literals; the others are put together in a new string on each call. No state
 * is kept between calls, so the order of calls is free. The texts refer to one another by part
 * name, relationship id and list position, though, so a change in one often needs a matching
 * change in another. In particular, contentTypes and workbookRelationships must be given the same
 * sharedStrings flag for one package.
 */
#include "workbook/writer/PackageParts.h"

#include <cstdio>

namespace ratedesk::workbook::package {

namespace {

// Used for the root element of the style sheet. workbookXml spells out the same namespace inside
// its literal, so the two must stay equal.
constexpr std::string_view kMainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Ends in a slash because the short type name is added straight after it, such as "worksheet" or
// "styles". The core properties relationship lies under a different prefix, which is why
// rootRelationships writes its types in full.
constexpr std::string_view kRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Gives exactly eight upper-case hex digits, alpha first: 0xFFFF0000 becomes "FFFF0000" and
// 0x00FF0000 becomes "00FF0000". The zero padding matters, since a colour with a small alpha would
// otherwise come out too short to be read as ARGB.
std::string argbText(std::uint32_t argb) {
    // Eight digits and the terminating null; a 32-bit value can't need more.
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(argb));
    return text;
}

// Pads to two characters, so 7 gives "07" and 42 gives "42". Digits above the tens are dropped
// (123 would give "23"), which is enough for months, days, hours, minutes and seconds.
std::string twoDigits(unsigned value) {
    // The braces make a string of these two characters. With parentheses, std::string would take
    // the first as a count and the second as the character to repeat.
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

// Tells a reader what kind of content each part holds. The two defaults go by file extension, and
// the overrides go by absolute part name and win over them. A new part needs its own override
// here, or its .xml extension makes it plain application/xml and a spreadsheet program won't know
// it for what it is.
std::string contentTypes(bool sharedStrings) {
    // An XML declaration is allowed only at the very start of a document, so the string begins
    // with it and everything else is appended.
    std::string xml(kXmlDeclaration);
    xml +=
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/docProps/app.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
        "<Override PartName=\"/docProps/core.xml\" "
        "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/theme/theme1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    // Pass true just when the package holds xl/sharedStrings.xml, so that the list names the parts
    // that are really there.
    if (sharedStrings)
        xml +=
            "<Override PartName=\"/xl/sharedStrings.xml\" "
            "ContentType=\"application/"
            "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    xml += "</Types>";
    return xml;
}

// The entry point of the package: a reader starts here and follows rId1 to the workbook, then the
// workbook's own relationships to the rest. Targets are relative to the package root, hence
// "xl/workbook.xml". The view refers to a string literal and so stays valid for the whole run.
std::string_view rootRelationships() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
           "officeDocument\" Target=\"xl/workbook.xml\"/>"
           "<Relationship Id=\"rId2\" "
           "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
           "core-properties\" Target=\"docProps/core.xml\"/>"
           "<Relationship Id=\"rId3\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
           "extended-properties\" Target=\"docProps/app.xml\"/>"
           "</Relationships>";
}

// Links the workbook to its sheet, theme, styles and, if asked, shared strings. Targets are
// relative to the folder of the workbook part, so "styles.xml" here is the part that contentTypes
// lists as "/xl/styles.xml".
std::string workbookRelationships(bool sharedStrings) {
    std::string xml(kXmlDeclaration);
    xml += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Appends one element with its values unescaped, so only text free of XML special characters
    // may be passed; the calls below pass plain literals.
    const auto relationship = [&](std::string_view id, std::string_view type,
                                  std::string_view target) {
        xml += "<Relationship Id=\"";
        xml += id;
        xml += "\" Type=\"";
        xml += kRelationshipType;
        xml += type;
        xml += "\" Target=\"";
        xml += target;
        xml += "\"/>";
    };
    // workbookXml names its sheet by this id (r:id="rId1"), so the two must agree. The theme,
    // styles and shared strings are found by their type, and their ids need only be unique.
    relationship("rId1", "worksheet", "worksheets/sheet1.xml");
    relationship("rId2", "theme", "theme/theme1.xml");
    relationship("rId3", "styles", "styles.xml");
    // Comes last, so leaving it out doesn't shift the other ids.
    if (sharedStrings) relationship("rId4", "sharedStrings", "sharedStrings.xml");
    xml += "</Relationships>";
    return xml;
}

// Describes a workbook with one sheet, whose cells are reached through relationship rId1.
// fullCalcOnLoad asks the program that opens the file to recalculate it then. The name "Sheet1"
// appears again in appProperties, so a renamed sheet must be changed in both.
std::string_view workbookXml() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<fileVersion appName=\"xl\" lastEdited=\"4\" lowestEdited=\"4\" rupBuild=\"4505\"/>"
           "<workbookPr defaultThemeVersion=\"124226\"/>"
           "<bookViews><workbookView xWindow=\"240\" yWindow=\"15\" windowWidth=\"16095\" "
           "windowHeight=\"9660\"/></bookViews>"
           "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
           "<calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>";
}

// The heading pair "Worksheets" and 1 counts as two variants, hence size 2, and says how many of
// the titles that follow are worksheets. Both vector sizes and that count must be raised together
// with the titles if a sheet is added.
std::string_view appProperties() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Properties "
           "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
           "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
           "<Application>Microsoft Excel</Application><DocSecurity>0</DocSecurity>"
           "<ScaleCrop>false</ScaleCrop><HeadingPairs><vt:vector size=\"2\" "
           "baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant>"
           "<vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector></HeadingPairs>"
           "<TitlesOfParts><vt:vector size=\"1\" baseType=\"lpstr\"><vt:lpstr>Sheet1</vt:lpstr>"
           "</vt:vector></TitlesOfParts><Company></Company><LinksUpToDate>false</LinksUpToDate>"
           "<SharedDoc>false</SharedDoc><HyperlinksChanged>false</HyperlinksChanged>"
           "<AppVersion>12.0000</AppVersion></Properties>";
}

// Writes the given time as both the creation and the modification time, in UTC. The caller
// supplies the time, so equal input gives equal text. For example, 07:08:09.9 on 5 March 2024
// becomes "2024-03-05T07:08:09Z".
std::string coreProperties(std::chrono::system_clock::time_point created) {
    using namespace std::chrono;
    // floor rounds towards the past, also for times before 1970, where a plain duration_cast would
    // round towards zero. So 1.5 seconds before the epoch becomes 2 seconds before it.
    const auto seconds = floor<std::chrono::seconds>(created);
    // Midnight at the start of that day. Because this rounds down too, the remainder used for the
    // time of day lies between 0 and 86399 seconds; 2 seconds before the epoch gives 31 December
    // 1969, 23:59:58.
    const auto day = floor<days>(seconds);
    const year_month_day date{day};
    const hh_mm_ss time{seconds - day};
    // system_clock counts in UTC, so the trailing "Z" holds without any conversion of time zone.
    const std::string stamp = std::to_string(static_cast<int>(date.year())) + "-" +
                              twoDigits(static_cast<unsigned>(date.month())) + "-" +
                              twoDigits(static_cast<unsigned>(date.day())) + "T" +
                              twoDigits(static_cast<unsigned>(time.hours().count())) + ":" +
                              twoDigits(static_cast<unsigned>(time.minutes().count())) + ":" +
                              twoDigits(static_cast<unsigned>(time.seconds().count())) + "Z";
    std::string xml(kXmlDeclaration);
    xml +=
        "<cp:coreProperties "
        "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
        "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<dc:creator></dc:creator><cp:lastModifiedBy></cp:lastModifiedBy>"
        "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" +
        stamp + "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + stamp +
        "</dcterms:modified></cp:coreProperties>";
    return xml;
}

// Makes one fill and one cell format for each entry of fills, in the same order. Format 0 is the
// plain one and fills[i] gets format i + 1, so a 1-based fill number, with 0 for none, is also the
// index of its format. Reordering the formats or putting others in front would break that match.
// Duplicates in fills aren't merged.
std::string styles(std::span<const SolidFill> fills) {
    std::string xml(kXmlDeclaration);
    xml += "<styleSheet xmlns=\"";
    xml += kMainNamespace;
    // The count is 2 higher than the caller's because spreadsheet programs reserve fill ids 0 and
    // 1 for "none" and "gray125". A caller's fill placed there would not be shown as given. The
    // font takes its colour and its "minor" scheme from the theme part.
    xml +=
        "\"><fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name "
        "val=\"Calibri\"/><family val=\"2\"/><scheme val=\"minor\"/></font></fonts>"
        "<fills count=\"" +
        std::to_string(2 + fills.size()) +
        "\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill>";
    // In a solid pattern the foreground is the colour that is seen; the background is written as
    // well so that both values are kept.
    for (const SolidFill& fill : fills)
        xml += "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" +
               argbText(fill.foreground) + "\"/><bgColor rgb=\"" + argbText(fill.background) +
               "\"/></patternFill></fill>";
    // The count covers the plain format and one for each fill, and must equal the number of xf
    // elements written. With two fills, there are four fill elements and three cell formats.
    xml +=
        "</fills><borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/>"
        "</border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" "
        "fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs count=\"" +
        std::to_string(1 + fills.size()) +
        "\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    // The caller's fills start at id 2, after the reserved pair: fills[0] gets fillId 2 in format
    // 1, and fills[1] gets fillId 3 in format 2. applyFill tells the reader to use the fill of
    // this format.
    for (std::size_t i = 0; i < fills.size(); ++i)
        xml += "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"" + std::to_string(i + 2) +
               "\" borderId=\"0\" xfId=\"0\" applyFill=\"1\"/>";
    // "Normal" points to the single entry of cellStyleXfs, the same one that the xfId="0" of each
    // cell format refers to.
    xml +=
        "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
        "builtinId=\"0\"/></cellStyles><dxfs count=\"0\"/><tableStyles count=\"0\" "
        "defaultTableStyle=\"TableStyleMedium9\" defaultPivotStyle=\"PivotStyleLight16\"/>"
        "</styleSheet>";
    return xml;
}

// Excel's default Office theme; the default font refers to it.
std::string_view theme() {
    // Some typeface names are not ASCII while the declaration promises UTF-8, so this file must be
    // saved and compiled as UTF-8. The minor font, Calibri, is the one that the default font in
    // styles names with its "minor" scheme; change both together.
    static constexpr std::string_view kTheme =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<a:theme "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office Theme\">"
        "<a:themeElements><a:clrScheme name=\"Office\"><a:dk1>"
        "<a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1><a:lt1>"
        "<a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr val=\"1F497D\"/>"
        "</a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2><a:accent1><a:srgbClr val=\"4F81BD\"/>"
        "</a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2><a:accent3>"
        "<a:srgbClr val=\"9BBB59\"/></a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4>"
        "<a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5><a:accent6><a:srgbClr val=\"F79646\"/>"
        "</a:accent6><a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink><a:folHlink>"
        "<a:srgbClr val=\"800080\"/></a:folHlink></a:clrScheme><a:fontScheme name=\"Office\">"
        "<a:majorFont><a:latin typeface=\"Cambria\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
        "<a:font script=\"Jpan\" typeface=\"ＭＳ Ｐゴシック\"/><a:font script=\"Hang\" "
        "typeface=\"맑은 고딕\"/>"
        "<a:font script=\"Hans\" typeface=\"宋体\"/><a:font script=\"Hant\" typeface=\"新細明體\"/>"
        "<a:font script=\"Arab\" typeface=\"Times New Roman\"/>"
        "<a:font script=\"Hebr\" typeface=\"Times New Roman\"/>"
        "<a:font script=\"Thai\" typeface=\"Tahoma\"/><a:font script=\"Ethi\" typeface=\"Nyala\"/>"
        "<a:font script=\"Beng\" typeface=\"Vrinda\"/><a:font script=\"Gujr\" typeface=\"Shruti\"/>"
        "<a:font script=\"Khmr\" typeface=\"MoolBoran\"/><a:font script=\"Knda\" "
        "typeface=\"Tunga\"/>"
        "<a:font script=\"Guru\" typeface=\"Raavi\"/><a:font script=\"Cans\" "
        "typeface=\"Euphemia\"/>"
        "<a:font script=\"Cher\" typeface=\"Plantagenet Cherokee\"/>"
        "<a:font script=\"Yiii\" typeface=\"Microsoft Yi Baiti\"/>"
        "<a:font script=\"Tibt\" typeface=\"Microsoft Himalaya\"/>"
        "<a:font script=\"Thaa\" typeface=\"MV Boli\"/><a:font script=\"Deva\" "
        "typeface=\"Mangal\"/>"
        "<a:font script=\"Telu\" typeface=\"Gautami\"/><a:font script=\"Taml\" typeface=\"Latha\"/>"
        "<a:font script=\"Syrc\" typeface=\"Estrangelo Edessa\"/>"
        "<a:font script=\"Orya\" typeface=\"Kalinga\"/><a:font script=\"Mlym\" "
        "typeface=\"Kartika\"/>"
        "<a:font script=\"Laoo\" typeface=\"DokChampa\"/>"
        "<a:font script=\"Sinh\" typeface=\"Iskoola Pota\"/>"
        "<a:font script=\"Mong\" typeface=\"Mongolian Baiti\"/>"
        "<a:font script=\"Viet\" typeface=\"Times New Roman\"/>"
        "<a:font script=\"Uigh\" typeface=\"Microsoft Uighur\"/></a:majorFont><a:minorFont>"
        "<a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
        "<a:font script=\"Jpan\" typeface=\"ＭＳ Ｐゴシック\"/><a:font script=\"Hang\" "
        "typeface=\"맑은 고딕\"/>"
        "<a:font script=\"Hans\" typeface=\"宋体\"/><a:font script=\"Hant\" typeface=\"新細明體\"/>"
        "<a:font script=\"Arab\" typeface=\"Arial\"/><a:font script=\"Hebr\" typeface=\"Arial\"/>"
        "<a:font script=\"Thai\" typeface=\"Tahoma\"/><a:font script=\"Ethi\" typeface=\"Nyala\"/>"
        "<a:font script=\"Beng\" typeface=\"Vrinda\"/><a:font script=\"Gujr\" typeface=\"Shruti\"/>"
        "<a:font script=\"Khmr\" typeface=\"DaunPenh\"/><a:font script=\"Knda\" "
        "typeface=\"Tunga\"/>"
        "<a:font script=\"Guru\" typeface=\"Raavi\"/><a:font script=\"Cans\" "
        "typeface=\"Euphemia\"/>"
        "<a:font script=\"Cher\" typeface=\"Plantagenet Cherokee\"/>"
        "<a:font script=\"Yiii\" typeface=\"Microsoft Yi Baiti\"/>"
        "<a:font script=\"Tibt\" typeface=\"Microsoft Himalaya\"/>"
        "<a:font script=\"Thaa\" typeface=\"MV Boli\"/><a:font script=\"Deva\" "
        "typeface=\"Mangal\"/>"
        "<a:font script=\"Telu\" typeface=\"Gautami\"/><a:font script=\"Taml\" typeface=\"Latha\"/>"
        "<a:font script=\"Syrc\" typeface=\"Estrangelo Edessa\"/>"
        "<a:font script=\"Orya\" typeface=\"Kalinga\"/><a:font script=\"Mlym\" "
        "typeface=\"Kartika\"/>"
        "<a:font script=\"Laoo\" typeface=\"DokChampa\"/>"
        "<a:font script=\"Sinh\" typeface=\"Iskoola Pota\"/>"
        "<a:font script=\"Mong\" typeface=\"Mongolian Baiti\"/>"
        "<a:font script=\"Viet\" typeface=\"Arial\"/>"
        "<a:font script=\"Uigh\" typeface=\"Microsoft Uighur\"/></a:minorFont></a:fontScheme>"
        "<a:fmtScheme name=\"Office\"><a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/>"
        "</a:solidFill><a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\">"
        "<a:schemeClr val=\"phClr\"><a:tint val=\"50000\"/><a:satMod val=\"300000\"/></a:schemeClr>"
        "</a:gs><a:gs pos=\"35000\"><a:schemeClr val=\"phClr\"><a:tint val=\"37000\"/>"
        "<a:satMod val=\"300000\"/></a:schemeClr></a:gs><a:gs pos=\"100000\">"
        "<a:schemeClr val=\"phClr\"><a:tint val=\"15000\"/><a:satMod val=\"350000\"/></a:schemeClr>"
        "</a:gs></a:gsLst><a:lin ang=\"16200000\" scaled=\"1\"/></a:gradFill>"
        "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\">"
        "<a:shade val=\"51000\"/><a:satMod val=\"130000\"/></a:schemeClr></a:gs><a:gs "
        "pos=\"80000\">"
        "<a:schemeClr val=\"phClr\"><a:shade val=\"93000\"/><a:satMod "
        "val=\"130000\"/></a:schemeClr>"
        "</a:gs><a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"><a:shade val=\"94000\"/>"
        "<a:satMod val=\"135000\"/></a:schemeClr></a:gs></a:gsLst>"
        "<a:lin ang=\"16200000\" scaled=\"0\"/></a:gradFill></a:fillStyleLst><a:lnStyleLst>"
        "<a:ln w=\"9525\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr "
        "val=\"phClr\">"
        "<a:shade val=\"95000\"/><a:satMod val=\"105000\"/></a:schemeClr></a:solidFill>"
        "<a:prstDash val=\"solid\"/></a:ln><a:ln w=\"25400\" cap=\"flat\" cmpd=\"sng\" "
        "algn=\"ctr\">"
        "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:prstDash val=\"solid\"/></a:ln>"
        "<a:ln w=\"38100\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr "
        "val=\"phClr\"/>"
        "</a:solidFill><a:prstDash val=\"solid\"/></a:ln></a:lnStyleLst><a:effectStyleLst>"
        "<a:effectStyle><a:effectLst>"
        "<a:outerShdw blurRad=\"40000\" dist=\"20000\" dir=\"5400000\" rotWithShape=\"0\">"
        "<a:srgbClr val=\"000000\"><a:alpha val=\"38000\"/></a:srgbClr></a:outerShdw></a:effectLst>"
        "</a:effectStyle><a:effectStyle><a:effectLst>"
        "<a:outerShdw blurRad=\"40000\" dist=\"23000\" dir=\"5400000\" rotWithShape=\"0\">"
        "<a:srgbClr val=\"000000\"><a:alpha val=\"35000\"/></a:srgbClr></a:outerShdw></a:effectLst>"
        "</a:effectStyle><a:effectStyle><a:effectLst>"
        "<a:outerShdw blurRad=\"40000\" dist=\"23000\" dir=\"5400000\" rotWithShape=\"0\">"
        "<a:srgbClr val=\"000000\"><a:alpha val=\"35000\"/></a:srgbClr></a:outerShdw></a:effectLst>"
        "<a:scene3d><a:camera prst=\"orthographicFront\"><a:rot lat=\"0\" lon=\"0\" rev=\"0\"/>"
        "</a:camera><a:lightRig rig=\"threePt\" dir=\"t\"><a:rot lat=\"0\" lon=\"0\" "
        "rev=\"1200000\"/>"
        "</a:lightRig></a:scene3d><a:sp3d><a:bevelT w=\"63500\" h=\"25400\"/></a:sp3d>"
        "</a:effectStyle></a:effectStyleLst><a:bgFillStyleLst><a:solidFill>"
        "<a:schemeClr val=\"phClr\"/></a:solidFill><a:gradFill rotWithShape=\"1\"><a:gsLst>"
        "<a:gs pos=\"0\"><a:schemeClr val=\"phClr\"><a:tint val=\"40000\"/><a:satMod "
        "val=\"350000\"/>"
        "</a:schemeClr></a:gs><a:gs pos=\"40000\"><a:schemeClr val=\"phClr\"><a:tint "
        "val=\"45000\"/>"
        "<a:shade val=\"99000\"/><a:satMod val=\"350000\"/></a:schemeClr></a:gs><a:gs "
        "pos=\"100000\">"
        "<a:schemeClr val=\"phClr\"><a:shade val=\"20000\"/><a:satMod "
        "val=\"255000\"/></a:schemeClr>"
        "</a:gs></a:gsLst><a:path path=\"circle\">"
        "<a:fillToRect l=\"50000\" t=\"-80000\" r=\"50000\" b=\"180000\"/></a:path></a:gradFill>"
        "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\">"
        "<a:tint val=\"80000\"/><a:satMod val=\"300000\"/></a:schemeClr></a:gs><a:gs "
        "pos=\"100000\">"
        "<a:schemeClr val=\"phClr\"><a:shade val=\"30000\"/><a:satMod "
        "val=\"200000\"/></a:schemeClr>"
        "</a:gs></a:gsLst><a:path path=\"circle\">"
        "<a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" b=\"50000\"/></a:path></a:gradFill>"
        "</a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/>"
        "<a:extraClrSchemeLst/></a:theme>\n";
    return kTheme;
}

}  // namespace ratedesk::workbook::package
