/*
 * Saves a job's two workbooks and its pages as one set. The output names are gathered first and
 * checked against the inputs and against each other, so a clash ends in an exception before
 * anything is handed over for writing.
 */
#include "output/Saving.h"

#include <vector>

#include "template/ConversionError.h"
#include "workbook/Files.h"

namespace ratedesk {

void refuseOverwriting(std::span<const std::string> inputs, std::span<const std::string> outputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::filesystem::path output = workbook::fileSystemPath(outputs[i]);
        for (const std::string& input : inputs)
            if (workbook::sameFile(output, workbook::fileSystemPath(input)))
                throw OutputNameError("the output " + outputs[i] + " would replace the input " +
                                      input + "; give the input another name or folder");
        // Compares with the earlier outputs only, so that each pair is tested once and no output
        // is compared with itself.
        for (std::size_t k = 0; k < i; ++k)
            if (workbook::sameFile(output, workbook::fileSystemPath(outputs[k])))
                throw OutputNameError("the outputs " + outputs[k] + " and " + outputs[i] +
                                      " are the same file");
    }
}

void saveOutputs(const workbook::NewWorkbook& filled, const workbook::NewWorkbook& cubicValues,
                 const OutputNames& names, std::span<const std::string> inputs,
                 std::span<const PageOutput> pages) {
    std::vector<std::string> outputs = {names.filled, names.cubicValues};
    for (const PageOutput& page : pages) outputs.push_back(page.path);
    refuseOverwriting(inputs, outputs);
    // All are written at once; the Filled workbook is still put in place first.
    std::vector<workbook::SaveTarget> targets = {
        {filled, workbook::fileSystemPath(names.filled)},
        {cubicValues, workbook::fileSystemPath(names.cubicValues)}};
    // A PageOutput holds only a view of its bytes, so the caller keeps them alive until
    // saveOutputs returns.
    for (const PageOutput& page : pages)
        targets.emplace_back(page.bytes, workbook::fileSystemPath(page.path));
    workbook::saveInOrder(targets);
}

}  // namespace ratedesk
