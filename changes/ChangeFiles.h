#pragma once

#include <string>
#include <string_view>

#include "changes/Conversion.h"
#include "changes/RateChanges.h"

namespace ratedesk::changes {

struct ConversionFiles {
    std::string filledPath;
    std::string cubicValuesPath;  // found beside the Filled workbook
    Conversion conversion;
};

// Reads a conversion from its Filled workbook (a UTF-8 path) and the
// CubicValues workbook beside it under the converters' names, as `check`
// finds it. Throws NotComparable when there is none, or when they are no
// conversion of ours; WorkbookError when a workbook cannot be read.
ConversionFiles readConversionFiles(std::string_view filledPath);

struct ComparedFiles {
    ConversionFiles before;
    ConversionFiles after;
    ConversionChanges changes;
};

// What changed from the conversion OLD_FILLED holds to the one NEW_FILLED holds.
ComparedFiles compareFiles(std::string_view oldFilledPath, std::string_view newFilledPath);

}  // namespace ratedesk::changes
