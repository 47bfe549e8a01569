/*
 * Carries out the opening and closing steps of a converter run: picking the sheet, loading the
 * port table, saving both workbooks and showing the last boxes. The path chooseSheet returns comes
 * back to saveConversion, which passes it on as an input of the run.
 */
#include "routines/ConverterSteps.h"

#include <filesystem>
#include <vector>

#include "dialogs/Boxes.h"
#include "output/Saving.h"
#include "routines/ImportCheckBox.h"

namespace ratedesk {

std::string chooseSheet(Dialogs& dialogs, OwnerWindow& owner, const FileRequest& request) {
    std::string path = owner.askOpenFile(request);
    tellConverting(dialogs, path);
    return path;
}

PortCodeTable workingPortTable(PortNameForm form) {
    return loadPortCodeTable(std::filesystem::path(kPortCodesFile), form);
}

void saveConversion(WorkProgress& progress, const std::string& sheetPath,
                    const workbook::NewWorkbook& filled, const workbook::NewWorkbook& cubicValues,
                    const OutputNames& outputs, PortTableUse portTable) {
    progress.checkStop();
    // Lists the files the conversion read, for saveOutputs to spare. The port table joins them
    // only on PortTableUse::Read.
    std::vector<std::string> inputs{sheetPath};
    if (portTable == PortTableUse::Read) inputs.emplace_back(kPortCodesFile);
    saveOutputs(filled, cubicValues, outputs, inputs);
}

void completeConversion(OwnerWindow& owner, const workbook::NewWorkbook& filled,
                        const workbook::NewWorkbook& cubicValues,
                        std::span<const UnresolvedText> named) {
    showCompletionBox(owner);
    showImportCheckBox(owner, filled, cubicValues, named);
}

}  // namespace ratedesk
