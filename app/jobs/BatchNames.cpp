#include "app/jobs/BatchNames.h"

#include <exception>
#include <map>
#include <utility>

#include "workbook/Files.h"

namespace ratedesk {

namespace {

OutputFamily familyOf(Carrier carrier) {
    return carrier == Carrier::MSC ? OutputFamily::Msc : OutputFamily::Converter;
}

// A text to group paths by that may coincide on some system: letters in
// one case. Paths of one group are compared with sameFile.
std::string roughKey(const std::string& path) {
    std::string key = workbook::pathText(workbook::resolvedPath(workbook::fileSystemPath(path)));
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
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

// Names of one family for each sheet that may use it.
void nameFamily(std::span<const std::string> sheets, OutputFamily family,
                std::vector<SheetNames>& names) {
    TakenNames taken;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        OutputNames chosen;
        try {
            chosen = specifiedOutputNames(family, sheets[i]);
        } catch (const std::exception&) {
            continue;  // the sheet's job says why
        }
        std::string apartFrom;
        for (int copy = 1;; ++copy) {
            const std::string* filledBy = taken.takenBy(chosen.filled);
            const std::string* cubicBy = taken.takenBy(chosen.cubicValues);
            if (filledBy == nullptr && cubicBy == nullptr) break;
            if (apartFrom.empty()) apartFrom = filledBy != nullptr ? *filledBy : *cubicBy;
            chosen = apartOutputNames(family, sheets[i], copy);
        }
        taken.take(chosen.filled, sheets[i]);
        taken.take(chosen.cubicValues, sheets[i]);
        if (family == OutputFamily::Msc) {
            names[i].msc = std::move(chosen);
            names[i].apartFromMsc = std::move(apartFrom);
        } else {
            names[i].converter = std::move(chosen);
            names[i].apartFromConverter = std::move(apartFrom);
        }
    }
}

}  // namespace

std::vector<SheetNames> batchOutputNames(std::span<const std::string> sheets,
                                         std::optional<Carrier> carrier) {
    std::vector<SheetNames> names(sheets.size());
    // A name of one family is never one of the other (.xls and .xlsx), so
    // each is kept apart within itself.
    if (!carrier || familyOf(*carrier) == OutputFamily::Converter)
        nameFamily(sheets, OutputFamily::Converter, names);
    if (!carrier || familyOf(*carrier) == OutputFamily::Msc)
        nameFamily(sheets, OutputFamily::Msc, names);
    return names;
}

}  // namespace ratedesk
