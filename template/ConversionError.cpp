/*
 * Builds conversion errors whose message starts with the sheet name, and extracts a printable
 * cause from whatever exception is being handled.
 */
#include "template/ConversionError.h"

namespace ratedesk {

namespace {
std::string sheetPrefix(std::string_view sheet) { return "sheet \"" + std::string(sheet) + "\": "; }
}  // namespace

ConversionError::ConversionError(std::string_view sheet, workbook::CellPosition cell,
                                 std::string_view expected)
    : std::runtime_error(sheetPrefix(sheet) + "cell " + workbook::cellName(cell.row, cell.col) +
                         ": " + std::string(expected)),
      sheet_(sheet),
      cell_(cell) {}

// cell_ stays empty, which tells callers that the error concerns the whole sheet.
ConversionError::ConversionError(std::string_view sheet, std::string_view expected)
    : std::runtime_error(sheetPrefix(sheet) + std::string(expected)), sheet_(sheet) {}

std::string currentCause() {
    try {
        // Rethrows the current exception to sort it by type; with none being handled, this would
        // end the program through std::terminate.
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

}  // namespace ratedesk
