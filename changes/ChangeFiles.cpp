/*
 * Loads two finished conversions from disk and compares them. readConversionFiles pairs a Filled
 * workbook with the CubicValues workbook beside it and reads both into one Conversion;
 * compareFiles does this for both paths before it hands the results to compareConversions.
 */
#include "changes/ChangeFiles.h"

#include "check/CheckFiles.h"
#include "template/OutputNames.h"
#include "workbook/Files.h"
#include "workbook/Workbook.h"

namespace ratedesk::changes {

ConversionFiles readConversionFiles(std::string_view filledPath) {
    const std::string name(lastPathComponent(filledPath));
    const auto cubicValues = check::cubicValuesBeside(filledPath);
    if (!cubicValues) {
        // Tells a file that is not a Filled workbook by name from one whose companion is absent,
        // so the message points at the right file.
        if (name.find(kFilledPart) == std::string::npos)
            throw NotComparable(name + ": not a Filled workbook of ours: its name holds no \"" +
                                std::string(kFilledPart) + "\"");
        // The parts of the namings check looks for beside a Filled workbook.
        std::string parts;
        // Leaves the last quote open; the message below closes it.
        for (const OutputNaming& naming : kOutputNamings)
            parts += (parts.empty() ? "\"" : "\" or \"") + std::string(naming.cubicValuesPart);
        throw NotComparable(name + ": no CubicValues workbook beside it (its name with " + parts +
                            "\" for \"" + std::string(kFilledPart) +
                            "\"), and the rates are in it");
    }
    const workbook::Workbook filled = workbook::openWorkbook(workbook::fileSystemPath(filledPath));
    const workbook::Workbook cubic = workbook::openWorkbook(workbook::fileSystemPath(*cubicValues));
    return {std::string(filledPath), *cubicValues, readConversion(filled, cubic, name)};
}

ComparedFiles compareFiles(std::string_view oldFilledPath, std::string_view newFilledPath) {
    // Braced initialisers run from left to right, so if neither conversion can be read, the error
    // thrown is the old one's.
    ComparedFiles compared{
        readConversionFiles(oldFilledPath), readConversionFiles(newFilledPath), {}};
    compared.changes =
        compareConversions(compared.before.conversion, compared.after.conversion,
                           lastPathComponent(oldFilledPath), lastPathComponent(newFilledPath));
    return compared;
}

}  // namespace ratedesk::changes
