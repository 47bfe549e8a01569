/*
 * Forms output names by cutting and joining path text. An OutputNaming gets its base from the
 * source path through outputBase or mscBase and adds its parts and extension, while the comparison
 * takes its extension from the source name itself. No state is kept between calls, and a name that
 * cannot yield a base or an extension throws OutputNameError.
 */
#include "template/OutputNames.h"

#include <filesystem>

#include "template/ConversionError.h"
#include "workbook/Files.h"

namespace ratedesk {

namespace {

// The top two bits are 10 in each byte of a UTF-8 character after its first: 0xA9 counts, the lead
// byte 0xC3 does not.
bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string fullPathText(std::string_view utf8Path) {
    // A relative path is resolved against the working directory, then "." and ".." are folded as
    // text.
    return workbook::pathText(
        std::filesystem::absolute(workbook::fileSystemPath(utf8Path)).lexically_normal());
}

std::string_view lastPathComponent(std::string_view path) {
    const std::size_t separator = path.find_last_of("/\\");
    // A path that ends in a separator gives an empty component.
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string_view cutAtFirstDot(std::string_view name) { return name.substr(0, name.find('.')); }

std::string outputBase(std::string_view sourcePath) {
    const std::string_view name = lastPathComponent(sourcePath);
    // name is the tail of sourcePath, so the length difference leaves the folders with their last
    // separator, and dots in folder names are never cut at.
    const std::string_view folder = sourcePath.substr(0, sourcePath.size() - name.size());
    return std::string(folder) + std::string(cutAtFirstDot(name));
}

std::string converterFileName(std::string_view sourcePath) {
    return std::string(cutAtFirstDot(lastPathComponent(sourcePath)));
}

OutputNames converterOutputNames(std::string_view sourcePath) {
    return kConverterNaming(sourcePath);
}

std::string comparisonExtension(std::string_view sourcePath) {
    const std::string_view name = lastPathComponent(sourcePath);
    const std::size_t first = name.find('.');
    if (first == std::string_view::npos)
        throw OutputNameError("the file name \"" + std::string(name) +
                              "\" has no extension to name the updated workbooks by");
    const std::string_view rest = name.substr(first + 1);
    // HMM.March.xls gives "March", not "xls".
    return std::string(rest.substr(0, rest.find('.')));
}

OutputNames comparisonOutputNames(std::string_view sourcePath) {
    const std::string extension = comparisonExtension(sourcePath);
    const std::string base = outputBase(sourcePath);
    const std::string updated = std::string(kUpdatedPart) + "." + extension;
    return {base + std::string(kFilledPart) + updated,
            base + std::string(kCubicValuesPart) + updated};
}

std::string mscBase(std::string_view sourcePath) {
    // Characters, not bytes: a non-ASCII name must not be cut inside a letter.
    std::size_t characters = 0;
    for (const char c : lastPathComponent(sourcePath))
        if (!isUtf8Continuation(c)) ++characters;
    if (characters < 5)
        throw OutputNameError("the file name \"" + std::string(lastPathComponent(sourcePath)) +
                              "\" is shorter than the five characters the MSC output names "
                              "replace; rename the file");
    std::size_t end = sourcePath.size();
    // Each pass drops one whole character, stepping back over continuation bytes to its lead byte.
    // The count above keeps the cut inside the file name: mut101.xls becomes mut10, and a name of
    // exactly five characters leaves only its folder.
    for (int removed = 0; removed < 5 && end > 0; ++removed) {
        --end;
        while (end > 0 && isUtf8Continuation(sourcePath[end])) --end;
    }
    return std::string(sourcePath.substr(0, end));
}

OutputNames mscOutputNames(std::string_view sourcePath) { return kMscNaming(sourcePath); }

OutputNames OutputNaming::operator()(std::string_view sourcePath) const {
    const std::string stem = base(sourcePath);
    return {stem + std::string(filledPart) + std::string(extension),
            stem + std::string(cubicValuesPart) + std::string(extension)};
}

OutputNames OutputNaming::apart(std::string_view sourcePath, int copy) const {
    std::string stem(sourcePath);
    // The first copy gets no number.
    if (copy > 1) stem += " (" + std::to_string(copy) + ")";
    return {stem + std::string(filledPart) + std::string(extension),
            stem + std::string(cubicValuesPart) + std::string(extension)};
}

OutputNames outputNamesOf(const std::optional<OutputNames>& given, const OutputNaming& naming,
                          std::string_view sourcePath) {
    // The naming does not run when names are given, so a source name too short for mscBase is no
    // error then.
    return given ? *given : naming(sourcePath);
}

}  // namespace ratedesk
