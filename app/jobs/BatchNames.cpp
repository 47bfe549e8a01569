#include "app/jobs/BatchNames.h"

#include <algorithm>
#include <exception>
#include <map>
#include <utility>

#include "workbook/Files.h"
#include "workbook/TextCodes.h"

namespace ratedesk {

namespace {

// A text to group paths by that may coincide on some system: letters in
// one case. Paths of one group are compared with sameFile.
std::string roughKey(const std::string& path) {
    return workbook::asciiLower(
        workbook::pathText(workbook::resolvedPath(workbook::fileSystemPath(path))));
}

// The output names taken so far in a batch, and by which sheet.
class TakenNames {
  public:
    // The sheet that took name (or one that is the same file); none.
    const std::string* takenBy(const std::string& name) const {
        const auto group = taken_.find(roughKey(name));
        if (group == taken_.end()) return nullptr;
        for (const auto& [other, sheet] : group->second)
            if (other == name ||
                workbook::sameFile(workbook::fileSystemPath(other), workbook::fileSystemPath(name)))
                return &sheet;
        return nullptr;
    }
    void take(const std::string& name, const std::string& sheet) {
        taken_[roughKey(name)].emplace_back(name, sheet);
    }

  private:
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> taken_;
};

// The names under one naming for each sheet whose names it can make.
void nameUnder(const OutputNaming& naming, std::span<const std::string> sheets,
               std::vector<SheetNames>& names) {
    TakenNames taken;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        OutputNames chosen;
        try {
            chosen = naming(sheets[i]);
        } catch (const std::exception&) {
            continue;  // the sheet's job says why
        }
        std::string apartFrom;
        for (int copy = 1;; ++copy) {
            const std::string* filledBy = taken.takenBy(chosen.filled);
            const std::string* cubicBy = taken.takenBy(chosen.cubicValues);
            if (filledBy == nullptr && cubicBy == nullptr) break;
            if (apartFrom.empty()) apartFrom = filledBy != nullptr ? *filledBy : *cubicBy;
            chosen = naming.apart(sheets[i], copy);
        }
        taken.take(chosen.filled, sheets[i]);
        taken.take(chosen.cubicValues, sheets[i]);
        names[i].pairs.push_back(
            {.naming = naming, .names = std::move(chosen), .apartFrom = std::move(apartFrom)});
    }
}

}  // namespace

const BatchPair* SheetNames::under(const OutputNaming& naming) const {
    for (const BatchPair& pair : pairs)
        if (pair.naming == naming) return &pair;
    return nullptr;
}

std::vector<SheetNames> batchOutputNames(std::span<const std::string> sheets,
                                         std::optional<Carrier> carrier) {
    std::vector<SheetNames> names(sheets.size());
    // The namings the sheets may be saved under, each once: carriers that
    // share one share its names. Names of two namings differ in their parts
    // or extension, so each is kept apart within itself.
    std::vector<OutputNaming> namings;
    for (const CarrierDeclaration& declared : carrierDeclarations())
        if ((!carrier || declared.carrier == *carrier) &&
            std::find(namings.begin(), namings.end(), declared.outputs) == namings.end())
            namings.push_back(declared.outputs);
    for (const OutputNaming& naming : namings) nameUnder(naming, sheets, names);
    return names;
}

}  // namespace ratedesk
