#pragma once

#include "template/OutputNames.h"
#include "workbook/writer/NewWorkbook.h"

namespace ratedesk {

// Writes the Filled workbook, then the CubicValues workbook, replacing files
// of the same names. A failure on the second leaves the first written.
void saveOutputs(const workbook::NewWorkbook& filled, const workbook::NewWorkbook& cubicValues,
                 const OutputNames& names);

}  // namespace ratedesk
