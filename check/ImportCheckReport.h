#pragma once

#include <span>
#include <string>
#include <string_view>

#include "check/ImportCheck.h"

namespace ratedesk::check {

// One self-contained HTML page of a check (no network, nothing fetched): the
// workbooks' names, the counts of errors and warnings, and a table of every
// problem (sheet, cell, severity, what is wrong), sortable by any column,
// errors first. Every text from a sheet or a file name is escaped. The page
// sorts itself by a column its address names: page.html#sort=cell,
// #sort=-row for descending.
std::string importCheckReport(std::string_view filledName, std::string_view cubicValuesName,
                              std::span<const Problem> problems);

}  // namespace ratedesk::check
