/*
 * Checks how SheetBuilder turns cell writes into a Sheet and how the Sheet is read. Writes go into
 * a builder that shares a string pool, build consumes the builder, and the finished sheet is read
 * through cell, view or visitStoredCells. The tests pin the order of overlapping writes, the
 * extent of the range, exact values, the errors at its edges and the memory the store takes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "workbook/Sheet.h"
#include "workbook/WorkbookError.h"

namespace ratedesk::workbook {
namespace {

using ::testing::HasSubstr;

struct Write {
    std::size_t row;
    std::size_t col;
    CellValue value;
};

// Replays the writes in list order, since the order is what several tests vary. Each sheet gets a
// fresh pool, so no text carries over between cases.
Sheet buildSheet(const std::vector<Write>& writes, const std::string& name = "Rates") {
    SheetBuilder builder(name, std::make_shared<StringPool>());
    for (const Write& w : writes) {
        if (const double* number = std::get_if<double>(&w.value))
            builder.setNumber(w.row, w.col, *number);
        else
            builder.setText(w.row, w.col, std::get<std::string>(w.value));
    }
    // build is called on an rvalue: the builder is used up and takes no more writes.
    return std::move(builder).build();
}

// Every cell of the sheet's range, row by row.
std::vector<std::vector<CellValue>> allCells(const Sheet& sheet) {
    std::vector<std::vector<CellValue>> rows(sheet.rows());
    for (std::size_t r = 0; r < sheet.rows(); ++r)
        for (std::size_t c = 0; c < sheet.cols(); ++c) rows[r].push_back(sheet.cell(r, c));
    return rows;
}

using Grid = std::vector<std::vector<CellValue>>;
// What a cell inside the range reads as when nothing was written to it, the same as a stored empty
// text.
const CellValue kEmpty = std::string();

TEST(SheetBuilder, CellsInAnyOrderLaterWritesWin) {
    struct Case {
        const char* name;
        std::vector<Write> writes;
        Grid cells;
    };
    // A later write may change the type as well as the value. In "repeat out of order", cell (1,
    // 1) goes from 5.0 to "last" and (0, 0) from 1.0 to 3.0, while (1, 0) is never written and
    // reads as empty.
    const std::vector<Case> cases = {
        {"in order",
         {{0, 0, 1.0}, {0, 2, std::string("c")}, {2, 1, 2.0}},
         {{1.0, kEmpty, std::string("c")}, {kEmpty, kEmpty, kEmpty}, {kEmpty, 2.0, kEmpty}}},
        {"out of order",
         {{2, 1, 2.0}, {0, 2, std::string("c")}, {0, 0, 1.0}},
         {{1.0, kEmpty, std::string("c")}, {kEmpty, kEmpty, kEmpty}, {kEmpty, 2.0, kEmpty}}},
        {"repeat in order",
         {{0, 0, 1.0}, {0, 0, std::string("second")}},
         {{std::string("second")}}},
        {"repeat out of order",
         {{1, 1, 5.0}, {0, 0, 1.0}, {1, 1, std::string("last")}, {0, 0, 3.0}, {0, 1, 4.0}},
         {{3.0, 4.0}, {kEmpty, std::string("last")}}},
        {"three writes to one cell among others",
         {{0, 1, 1.0}, {0, 0, 2.0}, {0, 1, 3.0}, {0, 2, 4.0}, {0, 1, 5.0}},
         {{2.0, 5.0, 4.0}}},
    };
    for (const Case& c : cases) EXPECT_EQ(allCells(buildSheet(c.writes)), c.cells) << c.name;
}

// The range is the highest written row and column, each plus one, taken separately: a write at
// (99, 29) gives 100 rows and 30 columns. Stored zeros and empty texts extend it, although an
// empty text reads just like a gap.
TEST(SheetBuilder, RangeCoversTheLastCellsThatHoldAValue) {
    struct Case {
        const char* name;
        std::vector<Write> writes;
        std::size_t rows;
        std::size_t cols;
    };
    const std::vector<Case> cases = {
        {"empty sheet", {}, 0, 0},
        {"one cell far out", {{99, 29, 1.0}}, 100, 30},
        {"empty text counts", {{0, 0, 1.0}, {4, 7, std::string()}}, 5, 8},
        {"widest row is not the last", {{0, 9, 1.0}, {3, 0, 2.0}}, 4, 10},
        {"zero counts", {{2, 2, 0.0}}, 3, 3},
    };
    for (const Case& c : cases) {
        const Sheet sheet = buildSheet(c.writes);
        EXPECT_EQ(sheet.rows(), c.rows) << c.name;
        EXPECT_EQ(sheet.cols(), c.cols) << c.name;
    }
}

TEST(Sheet, KeepsTypesAndExactValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Sheet sheet = buildSheet({{0, 0, 0.1 + 0.2},
                                    {0, 1, -0.0},
                                    {0, 2, nan},
                                    {0, 3, std::string("150")},
                                    {0, 4, std::string(" spaced \n")},
                                    {0, 5, std::string("\xE2\x82\xAC")}});
    EXPECT_EQ(std::get<double>(sheet.cell(0, 0)), 0.1 + 0.2);
    // -0.0 equals 0.0, so the sign bit has to be looked at.
    EXPECT_TRUE(std::signbit(std::get<double>(sheet.cell(0, 1))));
    // NaN differs from itself, so EXPECT_EQ could not pass.
    EXPECT_TRUE(std::isnan(std::get<double>(sheet.cell(0, 2))));
    // Text that looks like a number must stay text.
    EXPECT_EQ(sheet.cell(0, 3), CellValue(std::string("150")));
    EXPECT_EQ(std::get<std::string_view>(sheet.view(0, 4)), " spaced \n");
    EXPECT_EQ(sheet.cell(0, 5), CellValue(std::string("\xE2\x82\xAC")));
}

TEST(Sheet, ReadingOutsideTheRangeNamesTheSheetAndTheCell) {
    const Sheet sheet = buildSheet({{5, 1, 1.0}}, "SB Rates");  // 6 rows, 2 columns
    struct Case {
        std::size_t row;
        std::size_t col;
        std::string cell;
    };
    // One past the last row, one past the last column, both at once, and the farthest cell a sheet
    // can have.
    const std::vector<Case> cases = {
        {6, 0, "A7"}, {0, 2, "C1"}, {6, 2, "C7"}, {1048575, 16383, "XFD1048576"}};
    for (const Case& c : cases) {
        try {
            sheet.cell(c.row, c.col);
            ADD_FAILURE() << c.cell << " read";
        } catch (const CellOutOfRange& e) {
            EXPECT_THAT(e.what(), HasSubstr("\"SB Rates\"")) << c.cell;
            // The space after the name keeps A7 from matching a longer name such as A70.
            EXPECT_THAT(e.what(), HasSubstr("cell " + c.cell + " ")) << c.cell;
            EXPECT_EQ(e.row(), c.row);
            EXPECT_EQ(e.col(), c.col);
        }
        EXPECT_THROW(sheet.view(c.row, c.col), CellOutOfRange) << c.cell;
    }
    // A sheet without cells has no A1 to read either.
    EXPECT_THROW(buildSheet({}).cell(0, 0), CellOutOfRange);
}

// What a row holds, cell by cell, agrees with reading the whole width, in
// column order; a visit can stop the walk.
TEST(Sheet, VisitsTheStoredCellsOfARowInColumnOrder) {
    // Row 1 is written from right to left, and the cells in rows 0 and 1048575 must not show up in
    // its visit. The range spans 1048576 x 16384 positions for five stored cells, so this also
    // needs a store that does not spend memory on each gap.
    const Sheet sheet = buildSheet({{1, 16383, std::string("far")},
                                    {1, 2, 3.0},
                                    {1, 0, std::string("POL")},
                                    {0, 5, std::string("above")},
                                    {1048575, 16383, 1.0}});
    ASSERT_EQ(sheet.cols(), 16384u);
    std::vector<std::pair<std::size_t, CellValue>> seen;
    // A visitor returns false to go on, and the walk returns false when no visitor stopped it.
    EXPECT_FALSE(sheet.visitStoredCells(1, [&](std::size_t col, const CellView& value) {
        // toValue turns the view into a value that can be kept after the callback returns.
        seen.emplace_back(col, toValue(value));
        return false;
    }));
    const std::vector<std::pair<std::size_t, CellValue>> expected = {
        {0, std::string("POL")}, {2, 3.0}, {16383, std::string("far")}};
    EXPECT_EQ(seen, expected);

    std::size_t visits = 0;
    // Stopping at column 2 gives true after two visits, columns 0 and 2; column 16383 is not
    // reached.
    EXPECT_TRUE(sheet.visitStoredCells(1, [&](std::size_t col, const CellView&) {
        ++visits;
        return col == 2;
    }));
    EXPECT_EQ(visits, 2u);
    // Row 7 is inside the range but holds nothing, so this visitor is not called and its true
    // cannot surface. The next check is one row past the range, which throws instead.
    EXPECT_FALSE(sheet.visitStoredCells(7, [](std::size_t, const CellView&) { return true; }));
    EXPECT_THROW(sheet.visitStoredCells(1048576, [](std::size_t, const CellView&) { return true; }),
                 CellOutOfRange);
}

// A refused write leaves the builder usable: after four of them, build still gives the one
// accepted cell and the range it set.
TEST(SheetBuilder, PositionsBeyondTheLimitsAreDamage) {
    SheetBuilder builder("Big", std::make_shared<StringPool>());
    EXPECT_NO_THROW(builder.setNumber(SheetBuilder::kMaxRows - 1, SheetBuilder::kMaxCols - 1, 1));
    EXPECT_THROW(builder.setNumber(SheetBuilder::kMaxRows, 0, 1), DamagedWorkbook);
    EXPECT_THROW(builder.setText(0, SheetBuilder::kMaxCols, "x"), DamagedWorkbook);
    // The low 32 bits of this row are zero, so narrowing it before the limit check would let it
    // pass as row 0.
    EXPECT_THROW(builder.setPooledText(std::size_t{1} << 40, 0, 0), DamagedWorkbook);
    EXPECT_THROW(builder.setPooledText(0, 0, 99), DamagedWorkbook);  // no such string
    const Sheet sheet = std::move(builder).build();
    EXPECT_EQ(sheet.rows(), SheetBuilder::kMaxRows);
    EXPECT_EQ(sheet.cols(), SheetBuilder::kMaxCols);
    EXPECT_EQ(sheet.cell(SheetBuilder::kMaxRows - 1, SheetBuilder::kMaxCols - 1), CellValue(1.0));
}

// Pooled cells are written by the index that add returned, and two cells may use the same one.
// Index 0 works without an add. Row 1 is written after row 3, so this also goes through writing
// out of order.
TEST(SheetBuilder, PooledTextsAreSharedBetweenCells) {
    auto pool = std::make_shared<StringPool>();
    const std::uint32_t usd = pool->add("USD");
    SheetBuilder builder("Pool", pool);
    builder.setPooledText(0, 0, usd);
    builder.setPooledText(3, 0, usd);
    builder.setPooledText(1, 0, 0);  // index 0: the empty text
    const Sheet sheet = std::move(builder).build();
    EXPECT_EQ(sheet.cell(3, 0), CellValue(std::string("USD")));
    EXPECT_EQ(sheet.cell(1, 0), kEmpty);
    EXPECT_EQ(sheet.rows(), 4u);
}

// The cell store stays within 24 bytes for each cell of the row x column
// range, whether the sheet is dense, sparse, or written out of order.
TEST(Sheet, StoreTakesAtMost24BytesPerCellOfTheRange) {
    struct Case {
        const char* name;
        std::size_t rows;
        std::size_t cols;
        std::size_t step;  // every step-th cell holds a value
        bool reversed;
    };
    const std::vector<Case> cases = {
        {"dense", 3000, 45, 1, false},
        {"dense, written backwards", 3000, 45, 1, true},
        {"one column", 50000, 1, 1, false},
        {"sparse", 20000, 45, 97, false},
    };
    for (const Case& c : cases) {
        SheetBuilder builder("Store", std::make_shared<StringPool>());
        const std::size_t total = c.rows * c.cols;
        // In the sparse case a step of 97 over 45 columns moves the column by 7 each time, so the
        // values spread over all columns.
        for (std::size_t n = 0; n < total; n += c.step) {
            // Backwards, n = 0 gives i = 134999, which is row 2999, column 44, the last cell of
            // the range.
            const std::size_t i = c.reversed ? total - 1 - n : n;
            builder.setNumber(i / c.cols, i % c.cols, static_cast<double>(i));
        }
        // Pins the range to rows x cols whatever the step. The sparse steps end at 899966 and miss
        // this corner, 899999; in the dense cases it rewrites a cell that already has a value.
        builder.setNumber(c.rows - 1, c.cols - 1, 0);
        const Sheet sheet = std::move(builder).build();
        ASSERT_EQ(sheet.rows() * sheet.cols(), total) << c.name;
        // The bound counts positions in the range, not stored cells: 3000 x 45 allows 3240000
        // bytes.
        EXPECT_LE(sheet.storeBytes(), 24 * total) << c.name;
    }
}

}  // namespace
}  // namespace ratedesk::workbook
