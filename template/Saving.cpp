#include "template/Saving.h"

namespace ratedesk {

void saveOutputs(const workbook::NewWorkbook& filled, const workbook::NewWorkbook& cubicValues,
                 const OutputNames& names) {
    filled.save(fileSystemPath(names.filled));
    cubicValues.save(fileSystemPath(names.cubicValues));
}

}  // namespace ratedesk
