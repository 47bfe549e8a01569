#pragma once

#include <span>
#include <string>

#include "template/OutputNames.h"
#include "workbook/writer/NewWorkbook.h"

namespace ratedesk {

// Throws OutputNameError when one of outputs is one of inputs or another of
// outputs: the same file once links are resolved (and, on Windows, whatever
// the case of its letters). A job never writes over what it reads, nor one
// of its outputs over another. Paths are UTF-8.
void refuseOverwriting(std::span<const std::string> inputs, std::span<const std::string> outputs);

// Writes the Filled and the CubicValues workbook, replacing files of the
// same names, after refusing names that would replace one of inputs. Both
// are written completely before either old file is replaced, the Filled
// workbook first; a failure before that leaves both old files as they were.
// A file saved with the pair, in the same commit: the rate-change page.
struct PageOutput {
    std::string path;  // UTF-8
    std::string_view bytes;
};

// With pages too: all are written before any old file is replaced, and a
// failure of any before that leaves every old file as it was.
void saveOutputs(const workbook::NewWorkbook& filled, const workbook::NewWorkbook& cubicValues,
                 const OutputNames& names, std::span<const std::string> inputs,
                 std::span<const PageOutput> pages = {});

}  // namespace ratedesk
