#include "template/Saving.h"

namespace ratedesk {

void saveOutputs(const workbook::NewWorkbook& filled, const workbook::NewWorkbook& cubicValues,
                 const OutputNames& names) {
    // Both are written at once; the Filled workbook is still put in place first.
    const workbook::SaveTarget targets[] = {{filled, fileSystemPath(names.filled)},
                                            {cubicValues, fileSystemPath(names.cubicValues)}};
    workbook::saveInOrder(targets);
}

}  // namespace ratedesk
