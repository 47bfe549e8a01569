#pragma once

// Small Hyundai-layout sheets built in memory, exact and independent of the
// readers.

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "workbook/CellRef.h"
#include "workbook/Sheet.h"

namespace ratedesk::test {

class HyundaiSheet {
  public:
    explicit HyundaiSheet(std::string name = "Rates")
        : builder_(std::move(name), std::make_shared<workbook::StringPool>()) {}

    HyundaiSheet& text(std::string_view ref, std::string value) {
        const auto at = at_(ref);
        builder_.setText(at.row, at.col, std::move(value));
        return *this;
    }
    HyundaiSheet& number(std::string_view ref, double value) {
        const auto at = at_(ref);
        builder_.setNumber(at.row, at.col, value);
        return *this;
    }
    HyundaiSheet& value(std::string_view ref, const workbook::CellValue& value) {
        if (const auto* t = std::get_if<std::string>(&value)) return text(ref, *t);
        return number(ref, std::get<double>(value));
    }

    // A rate row on spreadsheet row `row` (1-based): port in C, rates in D to
    // F, routing in K, transit times in L to N, dates in P and Q.
    HyundaiSheet& rateRow(int row, workbook::CellValue port,
                          std::array<workbook::CellValue, 3> rates = {1000.0, 2000.0, 2100.0},
                          workbook::CellValue routing = std::string("SHANGHAI VIA BUSAN"),
                          std::array<workbook::CellValue, 3> transit = {25.0, 30.0, 28.0},
                          workbook::CellValue start = 44197.0,
                          workbook::CellValue expiry = 44227.0) {
        const std::string r = std::to_string(row);
        value("C" + r, port);
        value("D" + r, rates[0]);
        value("E" + r, rates[1]);
        value("F" + r, rates[2]);
        value("K" + r, routing);
        value("L" + r, transit[0]);
        value("M" + r, transit[1]);
        value("N" + r, transit[2]);
        value("P" + r, start);
        value("Q" + r, expiry);
        return *this;
    }

    // "S/C NO." in B2 with HDMU2021 beside it, "POL" in C10 (data from
    // row 12), the end marker in B25 (rows 12 to 23 looked at).
    HyundaiSheet& standardFrame() {
        text("B2", "S/C NO.").text("C2", "HDMU2021");
        text("C10", "POL");
        text("B25", "Remarks");
        return *this;
    }

    workbook::Sheet build() { return std::move(builder_).build(); }

  private:
    static workbook::CellPosition at_(std::string_view ref) {
        const auto at = workbook::parseCellName(ref);
        if (!at) throw std::invalid_argument("bad cell name " + std::string(ref));
        return *at;
    }
    workbook::SheetBuilder builder_;
};

}  // namespace ratedesk::test
