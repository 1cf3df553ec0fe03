// The converter reads the host codes of text runs and of pens and fills as the tables in the
// comments of include/wmfsrc/host.h say: each character-set code through the table's code page,
// each raster-operation code as the first drawing mode of its row.
#include <gtest/gtest.h>

#include <string>

#include "draw/charsets.h"
#include "draw/draw_state.h"
#include "tests/support/header_tables.h"

namespace wmftest {
namespace {

TEST(HostCodesTest, CharacterSetCodesAreReadThroughTheTablesCodePage)
{
    const std::vector<TableRow> rows = headerTable(WMFSRC_HOST_HEADER,
                                                   "code | lfCharSet (GDI) | code page");
    ASSERT_FALSE(rows.empty());
    for (const TableRow &row : rows) {
        SCOPED_TRACE(row[0]);
        const std::string page = "CP" + row[2].substr(0, row[2].find(','));
        EXPECT_EQ(wmfcli::codePageOf(uint32_t(std::stoi(row[0]))), page);
    }
}

// A drawing mode m is a truth table: bit 2P + D of m - 1 is the result for the bits P of the pen
// and D of the page.
TEST(HostCodesTest, RasterOperationCodesDrawAsTheFirstModeOfTheirRow)
{
    const std::vector<TableRow> rows = headerTable(WMFSRC_HOST_HEADER,
                                                   "code | drawing modes (GDI) | binary operation");
    ASSERT_FALSE(rows.empty());
    for (const TableRow &row : rows) {
        SCOPED_TRACE(row[0] + ": " + row[1]);
        const std::vector<int> modes = numbersInParentheses(row[1]);
        ASSERT_FALSE(modes.empty());
        const wmfcli::RasterOp op = wmfcli::rasterOpOfMix(uint32_t(std::stoi(row[0])));
        for (int pen : {0, 1})
            for (int page : {0, 1}) {
                const uint8_t want = (modes[0] - 1) >> (2 * pen + page) & 1 ? 0xFF : 0x00;
                EXPECT_EQ(wmfcli::applyRasterOp(op, uint8_t(pen * 0xFF), 0, uint8_t(page * 0xFF)),
                          want)
                    << "pen " << pen << ", page " << page;
            }
    }
}

} // namespace
} // namespace wmftest
