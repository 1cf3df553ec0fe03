// The damage finder's record walk against the plug-in's own reading: in every container, behind
// plain and escaped headers, the record it names is the one the plug-in fails on, and a size
// field that cannot be right is named where it stands. The walk repeats the reader's header
// rules outside the plug-in, so these cases are what keeps the two together.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "source/damage.h"
#include "source/pull.h"
#include "source/source.h"
#include "tests/support/harness.h"
#include "tests/support/scratch_folder.h"

namespace wmftest {
namespace {

constexpr size_t kMetaHeaderBytes = 18;
constexpr size_t kPlaceableHeaderBytes = 22;

// A record the plug-in refuses: a bitmap of 16 bits per pixel without masks.
Bytes refusedDib()
{
    Dib dib;
    dib.bitCount = 16;
    dib.pixels = Bytes(4, 0);
    return dibBytes(dib);
}

// The parameters of an escaped record of 0x10A words (the escape stands for its low byte):
// padded with zeros to 526 bytes.
Bytes escapedParams(const Bytes &params)
{
    Bytes padded = params;
    padded.resize(2 * (0x10A - 3), 0);
    return padded;
}

enum class Plant { Refused, RefusedEscaped, Undersized, PastTheEnd };
enum class Wrap { Bare, Placeable, Eps, EpsPlaceable };

struct Layout {
    const char *name;
    int escapedBefore;    // escaped records in front, each behind a rectangle
    int rectanglesBefore; // plain records behind them
    Plant plant;
};

const Layout kLayouts[] = {
    {"AfterPlainRecords", 0, 3, Plant::Refused},
    {"AfterAnEscapedHeader", 1, 1, Plant::Refused},
    {"AfterTwoEscapedHeaders", 2, 0, Plant::Refused},
    {"WithAnEscapedHeader", 1, 1, Plant::RefusedEscaped},
    // Behind the walk's first mark (every 256th record), which the escaped byte has moved.
    {"PastTheFirstMark", 1, 300, Plant::Refused},
    {"UndersizedSize", 1, 1, Plant::Undersized},
    {"SizePastTheEnd", 1, 1, Plant::PastTheEnd},
};

struct Case {
    std::string name;
    Layout layout;
    Wrap wrap;
};

std::vector<Case> allCases()
{
    const std::pair<Wrap, const char *> wraps[] = {{Wrap::Bare, "Bare"},
                                                   {Wrap::Placeable, "Placeable"},
                                                   {Wrap::Eps, "Eps"},
                                                   {Wrap::EpsPlaceable, "EpsPlaceable"}};
    std::vector<Case> cases;
    for (const Layout &layout : kLayouts)
        for (const auto &[wrap, name] : wraps)
            cases.push_back({std::string(layout.name) + "_" + name, layout, wrap});
    return cases;
}

// The planted record's place among the records, and what the finder must say of it.
struct Planted {
    size_t at = 0;
    uint16_t function = 0;
    bool broken = false;
};

Planted plant(Metafile &m, Plant kind)
{
    Planted p{m.records().size(), fn::STRETCHDIB, false};
    switch (kind) {
    case Plant::Refused:
        m.stretchDib(refusedDib());
        break;
    case Plant::RefusedEscaped: {
        Metafile plain;
        plain.stretchDib(refusedDib());
        const Bytes &record = plain.records();
        m.escapedRecord(fn::STRETCHDIB, escapedParams(Bytes(record.begin() + 6, record.end())));
        break;
    }
    case Plant::Undersized:
        m.recordWithSize(2, fn::SETMAPMODE, {});
        p = {p.at, fn::SETMAPMODE, true};
        break;
    case Plant::PastTheEnd:
        m.recordWithSize(0x10000, fn::RECTANGLE, {0, 0, 10, 0, 10, 0, 0, 0});
        p = {p.at, fn::RECTANGLE, true};
        break;
    }
    return p;
}

// A file of the metafile in its container, and where its records start. An EPS file has bytes
// of another section behind the metafile's.
struct File {
    Bytes bytes;
    size_t recordsAt;
};

File wrap(const Metafile &m, Wrap how)
{
    const PlaceableBox box{0, 0, 100, 100, 96};
    const bool placeable = how == Wrap::Placeable || how == Wrap::EpsPlaceable;
    const Bytes metafile = placeable ? m.placeable(box) : m.bare();
    const size_t header = kMetaHeaderBytes + (placeable ? kPlaceableHeaderBytes : 0);
    if (how == Wrap::Bare || how == Wrap::Placeable)
        return {metafile, header};
    Bytes eps = epsWrap(metafile);
    const size_t section = eps.size() - metafile.size();
    eps.insert(eps.end(), 64, 0xA5);
    return {eps, section + header};
}

class DamageTest : public ScratchFolderTest {};

// The plug-in's reading of the file, as the converter pulls it.
wmfcli::PullResult pullFile(const std::string &path)
{
    wmfcli::Source source(path);
    EXPECT_TRUE(source.ok()) << source.error();
    if (!source.ok())
        return {};
    HostServices *services = source.services();
    return wmfcli::pullObjects(source.get(), services, false,
                               [&](GraphicObject *o) { services->freeObject(services, o); });
}

using FindsTheRecordThePluginFailsOn = CaseTest<DamageTest, Case>;

TEST_P(FindsTheRecordThePluginFailsOn, Case)
{
    const Case &c = GetParam();
    Metafile m;
    m.rectangle(0, 0, 10, 10);
    for (int i = 0; i < c.layout.escapedBefore; ++i)
        m.escapedRecord(fn::SETPALENTRIES, escapedParams({})).rectangle(i, i, 10, 10);
    for (int i = 0; i < c.layout.rectanglesBefore; ++i)
        m.rectangle(0, 0, i + 1, 10);
    Metafile before = m;
    before.eof();
    const Planted planted = plant(m, c.layout.plant);
    m.rectangle(0, 0, 5, 5).eof();
    const File file = wrap(m, c.wrap);
    const std::string path = write("damaged.wmf", file.bytes);

    // The plug-in reads every record in front of the planted one and fails on that one.
    const wmfcli::PullResult good = pullFile(write("before.wmf", wrap(before, c.wrap).bytes));
    const wmfcli::PullResult damaged = pullFile(path);
    EXPECT_EQ(good.failures, 0u);
    EXPECT_GE(damaged.failures, 1u);
    EXPECT_EQ(damaged.objectsBeforeFailure, good.objects);

    const wmfcli::FailedRecord found = wmfcli::findFailedRecord(path);
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.offset, file.recordsAt + planted.at);
    EXPECT_EQ(found.function, planted.function);
    EXPECT_EQ(found.broken, planted.broken);
}

INSTANTIATE_TEST_SUITE_P(DamageTest, FindsTheRecordThePluginFailsOn,
                         ::testing::ValuesIn(allCases()), caseName<Case>);

} // namespace
} // namespace wmftest
