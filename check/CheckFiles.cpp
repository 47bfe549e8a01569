/*
 * Runs the import check on files: finds the CubicValues workbook that goes with a Filled one,
 * opens both and hands their first sheets to checkFilled. The Filled file is read into memory
 * once, and its cells and its fills are both taken from those bytes. Without a CubicValues
 * workbook the check still runs, on the Filled sheet alone.
 */
#include "check/CheckFiles.h"

#include <system_error>

#include "template/OutputNames.h"
#include "workbook/CellFills.h"
#include "workbook/Files.h"
#include "workbook/Workbook.h"

namespace ratedesk::check {

namespace {

// Where "_Filled" stands in the file name, if it does.
std::optional<std::size_t> filledPartAt(std::string_view path) {
    // Searches the file name alone, so a folder name with the same part is not matched, then
    // counts from the start of the path: in "out/HMM_Filled.xls" the name begins at 4 and the part
    // at 3 within it, which gives 7.
    const std::string_view name = lastPathComponent(path);
    const std::size_t at = name.rfind(kFilledPart);
    if (at == std::string_view::npos) return std::nullopt;
    return path.size() - name.size() + at;
}

bool exists(const std::string& path) {
    std::error_code error;
    return workbook::isRegularFile(workbook::fileSystemPath(path), error);
}

}  // namespace

std::optional<std::string> cubicValuesBeside(std::string_view filledPath) {
    const auto at = filledPartAt(filledPath);
    if (!at) return std::nullopt;
    const std::string before(filledPath.substr(0, *at));
    const std::string after(filledPath.substr(*at + kFilledPart.size()));
    // When files under several namings exist, the first naming in the list wins.
    for (const OutputNaming& naming : kOutputNamings) {
        const std::string candidate = before + std::string(naming.cubicValuesPart) + after;
        if (exists(candidate)) return candidate;
    }
    return std::nullopt;
}

CheckedFiles checkFiles(std::string_view filledPath,
                        std::optional<std::string_view> cubicValuesPath,
                        const workbook::CalendarDate& today) {
    CheckedFiles checked{std::string(filledPath), std::nullopt, {}};
    // A path given by the caller is taken as it is; a lookup that finds nothing leaves the path
    // empty.
    if (cubicValuesPath)
        checked.cubicValuesPath = std::string(*cubicValuesPath);
    else
        checked.cubicValuesPath = cubicValuesBeside(filledPath);

    const workbook::FileBytes filledBytes =
        workbook::readWorkbookBytes(workbook::fileSystemPath(filledPath));
    // A view into filledBytes, which must stay alive while the view is in use.
    const std::string_view filledContent(filledBytes.data(), filledBytes.size());
    const workbook::Workbook filled = workbook::openWorkbookFromMemory(filledContent);
    // A legacy workbook's fills are not read; its sheet is asked for below.
    std::vector<workbook::CellFill> fills;
    if (filled.format() == workbook::WorkbookFormat::Xlsx)
        fills = workbook::readSolidFillsFromMemory(filledContent, 0);
    const CheckedSheet filledSheet{filled.sheet(0), filled.dateSystem(), fills};
    const std::string_view name = lastPathComponent(filledPath);
    const std::string updatedPart = std::string(kFilledPart) + std::string(kUpdatedPart);
    // In a file named as updated, a red Origin marks a change and not a port that was not found.
    const CheckOptions options{today, name.find(updatedPart) != std::string_view::npos};
    if (!checked.cubicValuesPath) {
        checked.problems = checkFilled(filledSheet, nullptr, options);
        return checked;
    }
    const workbook::Workbook cubic =
        workbook::openWorkbook(workbook::fileSystemPath(*checked.cubicValuesPath));
    // No fills are passed, as the checker looks at those of the Filled sheet only.
    const CheckedSheet cubicSheet{cubic.sheet(0), cubic.dateSystem(), {}};
    checked.problems = checkFilled(filledSheet, &cubicSheet, options);
    return checked;
}

}  // namespace ratedesk::check
