#pragma once

// The steps the converter tools share. Each tool calls them in its own
// order (OOCL reads the port table before the sheet), so the order stays
// visible in the tool.

#include <span>
#include <string>

#include "dialogs/Dialogs.h"
#include "dialogs/SourceDialogs.h"
#include "template/OutputNames.h"
#include "template/PortCodes.h"
#include "template/UnresolvedTexts.h"
#include "workbook/writer/NewWorkbook.h"

namespace ratedesk {

// The sheet asked for in owner's dialog, and the work line told of it.
std::string chooseSheet(Dialogs& dialogs, OwnerWindow& owner, const FileRequest& request);

// port_codes.xlsx of the working directory, read afresh.
PortCodeTable workingPortTable(PortNameForm form);

enum class PortTableUse { NotRead, Read };

// Both workbooks saved under outputs; never over the sheet nor, when the
// conversion read it, the port table. A stop asked for before ends the job
// here, with nothing written.
void saveConversion(WorkProgress& progress, const std::string& sheetPath,
                    const workbook::NewWorkbook& filled, const workbook::NewWorkbook& cubicValues,
                    const OutputNames& outputs, PortTableUse portTable);

// The completion box, then the import check's on the saved workbooks; named
// are the unresolved places a warning has named already.
void completeConversion(OwnerWindow& owner, const workbook::NewWorkbook& filled,
                        const workbook::NewWorkbook& cubicValues,
                        std::span<const UnresolvedText> named);

}  // namespace ratedesk
