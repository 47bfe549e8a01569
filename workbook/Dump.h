#pragma once

#include <nlohmann/json.hpp>

#include "workbook/Workbook.h"

namespace ratedesk::workbook {

// {"name", "rows", "cols", "cells": [[...], ...], "merged": [...]}: text as a
// JSON string, numbers as JSON numbers (a non-finite one as "NaN").
// Without cells when withCells is false.
nlohmann::json dumpSheet(const Workbook& book, std::size_t index, bool withCells);

// {"sheets": [names], "date_system": 1900|1904}
nlohmann::json dumpHeader(const Workbook& book);

}  // namespace ratedesk::workbook
