#pragma once

#include <array>
#include <string_view>

#include "workbook/writer/NewWorkbook.h"

namespace ratedesk {

// Row 1 of every Filled sheet, columns A to Y, in the import order of the
// rate system.
inline constexpr std::array<std::string_view, 25> kTemplateHeadings = {
    "Origin",     "Dest.",       "Via",
    "Mode",       "Curr.",       "Carrier Organisation",
    "Cont/ULD",   "Cont.Class",  "Srv.Lvl.",
    "Car.Lvl.",   "Comm.Code",   "Ctrl.Cus.",
    "Consignor",  "Consignee",   "Units",
    "T/Time",     "Freq.",       "Freq.Unit",
    "Start Date", "Expiry Date", "Contract Number",
    "Dest.P/C",   "Cross-Trade", "Is Pub.",
    "Origin P/C",
};

// 1-based Filled columns that more than one tool writes.
namespace filled {
inline constexpr std::size_t kOrigin = 1;
inline constexpr std::size_t kDest = 2;
inline constexpr std::size_t kVia = 3;
inline constexpr std::size_t kMode = 4;
inline constexpr std::size_t kCurrency = 5;
inline constexpr std::size_t kCarrierOrganisation = 6;
inline constexpr std::size_t kContainer = 7;
inline constexpr std::size_t kContainerClass = 8;
inline constexpr std::size_t kServiceLevel = 9;
inline constexpr std::size_t kCommodityCode = 11;
inline constexpr std::size_t kTransitTime = 16;
inline constexpr std::size_t kStartDate = 19;
inline constexpr std::size_t kExpiryDate = 20;
inline constexpr std::size_t kContractNumber = 21;
}  // namespace filled

// The red of unresolved ports and changed rates.
inline constexpr workbook::SolidFill kMarkerFill{0xFFFF0000, 0xFFFF0000};

// A new Filled workbook holding the headings in row 1.
workbook::NewWorkbook makeFilledWorkbook();

// The four constant cells of a Filled data row: Mode, Curr., Cont.Class and Srv.Lvl.
void writeConstantCells(workbook::NewWorkbook& filled, std::size_t row);

}  // namespace ratedesk
