// What the comments of include/wmfsrc/host.h tell a host, held to what the plug-in hands out:
// the tables of character-set and raster-operation codes, read from the header itself.
#include <gtest/gtest.h>

#include <set>

#include "tests/support/harness.h"
#include "tests/support/header_tables.h"

namespace wmftest {
namespace {

using HeaderContractTest = HostTest;

std::vector<TableRow> tableOf(const std::string &heading)
{
    std::vector<TableRow> rows = headerTable(WMFSRC_HOST_HEADER, heading);
    EXPECT_FALSE(rows.empty()) << "no table headed \"" << heading << "\" in " << WMFSRC_HOST_HEADER;
    for (const TableRow &row : rows)
        EXPECT_EQ(row.size(), 3u) << row[0];
    return rows;
}

// Every lfCharSet goes to the code of the row that names it, or to the code of the row that
// names none ("any other set").
TEST_F(HeaderContractTest, CharacterSetTableGivesEachRunsCode)
{
    const std::vector<TableRow> rows = tableOf("code | lfCharSet (GDI) | code page");
    uint32_t expected[256];
    int otherRows = 0;
    for (const TableRow &row : rows) {
        const std::vector<int> sets = numbersInParentheses(row[1]);
        if (sets.empty()) {
            ++otherRows;
            for (uint32_t &code : expected)
                code = uint32_t(std::stoi(row[0]));
        }
    }
    ASSERT_EQ(otherRows, 1) << "one row stands for every set the others do not name";
    for (const TableRow &row : rows)
        for (int set : numbersInParentheses(row[1]))
            expected[set] = uint32_t(std::stoi(row[0]));

    // One run in each set, in order.
    Metafile m;
    for (int set = 0; set < 256; ++set)
        m.font(20, 0, 0, 400, "F", uint8_t(set)).select(0).textOut(0, 0, "a").deleteObject(0);
    const std::vector<Object> objects = pullPicture(services, m);
    const std::vector<const GoText *> texts = objectsOf<GoText>(objects, GO_TEXT);
    ASSERT_EQ(texts.size(), 256u);
    for (int set = 0; set < 256; ++set)
        EXPECT_EQ(texts[size_t(set)]->textCharset, expected[set]) << "lfCharSet " << set;
}

// Each drawing mode a row names gives its code in the GO_PEN and the GO_FILL; every mode but
// R2_NOP (11), which draws nothing, is in one row.
TEST_F(HeaderContractTest, RasterOperationTableGivesEachModesCode)
{
    const std::vector<TableRow> rows = tableOf("code | drawing modes (GDI) | binary operation");
    std::multiset<int> modes;
    for (const TableRow &row : rows) {
        const uint32_t code = uint32_t(std::stoi(row[0]));
        for (int mode : numbersInParentheses(row[1])) {
            SCOPED_TRACE(row[1] + ", mode " + std::to_string(mode));
            modes.insert(mode);
            Metafile m;
            m.record(fn::SETROP2, {mode}).lineTo(1, 1).rectangle(0, 0, 2, 2);
            const std::vector<Object> objects = pullPicture(services, m);
            const std::vector<const GoPen *> pens = objectsOf<GoPen>(objects, GO_PEN);
            const std::vector<const GoFill *> fills = objectsOf<GoFill>(objects, GO_FILL);
            ASSERT_EQ(pens.size(), 1u);
            ASSERT_EQ(fills.size(), 1u);
            EXPECT_EQ(pens[0]->rasterOp, code);
            EXPECT_EQ(fills[0]->rasterOp, code);
        }
    }
    std::multiset<int> all;
    for (int mode = 1; mode <= 16; ++mode)
        if (mode != 11)
            all.insert(mode);
    EXPECT_EQ(modes, all);
}

} // namespace
} // namespace wmftest
