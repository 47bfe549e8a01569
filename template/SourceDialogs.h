#pragma once

#include <string>

#include "template/Dialogs.h"

namespace ratedesk {

// Whose source-file dialog.
enum class SourceDialog {
    Hyundai,
    OOCL,
    HSUD,
    HAPAG,
    MSC,
    OldRates,  // rate difference finder, first
    NewRates,  // rate difference finder, second
    RateFeeding,
};

// Title, filters (the first one selected) and start folder of a tool's dialog.
FileRequest sourceFileRequest(SourceDialog dialog);

// Asks through the owner window; a cancelled dialog fails the tool, saying so.
std::string askSourcePath(OwnerWindow& owner, SourceDialog dialog);

}  // namespace ratedesk
