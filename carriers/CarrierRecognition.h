#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "carriers/Carriers.h"
#include "workbook/Workbook.h"

namespace ratedesk {

// The workbooks our converters write.
enum class OwnOutput { Filled, CubicValues };

struct Recognition {
    // The carriers whose layout the workbook has, in table order.
    std::vector<Carrier> fitting;
    // Set when the workbook is one of our own outputs; no carrier fits then.
    std::optional<OwnOutput> ownOutput;
    // Why each other carrier does not fit: "HSUD: sheet \"Rates\": no cell
    // holds \"Agr. Eff. Date\", ...".
    std::vector<std::string> reasons;
    // Set when several carriers fit and the file name named one of them.
    std::optional<Carrier> chosenByName;

    // The one carrier to convert with: the only one that fits, or the one
    // the name chose among several; none otherwise.
    std::optional<Carrier> carrier() const;
    // One line for a refusal: what fitted (if anything) and every reason.
    std::string explanation() const;
};

// Tells a workbook's carrier from the marks each declared carrier's converter looks for, found
// by the converters' own anchor finders, so that a workbook is recognised as
// a carrier's exactly when its converter finds what it starts from. The file
// name never decides alone: it only breaks a tie among carriers that fit.
// Never throws for what a workbook holds.
Recognition recognise(const workbook::Workbook& book, std::string_view fileName = {});

// True for the names our outputs take: a declared carrier's output parts
// ("_Filled", "_CubicValues", "_Cubicval") or "_updated" in the file name.
bool hasOwnOutputName(std::string_view fileName);

}  // namespace ratedesk
