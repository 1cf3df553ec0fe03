// The converter's reading of sources. The damage finder's record walk against the plug-in's own
// reading: in every container, behind plain and escaped headers, the record it names is the one
// the plug-in fails on, and a size field that cannot be right is named where it stands. The walk
// repeats the reader's header rules outside the plug-in, so these cases are what keeps the two
// together. What a refused file is told, and where the puller stops. And what the reader's
// observer tells beyond the objects, object by object.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/memory_budget.h"
#include "host/services.h"
#include "source/damage.h"
#include "source/pull.h"
#include "source/record_facts.h"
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
        m.escapedRecord(fn::REALIZEPALETTE, escapedParams({})).rectangle(i, i, 10, 10);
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

class RefusalTest : public ScratchFolderTest {};

// A file the reader refuses before it draws is told by what its records show: the record that
// failed, where the reader failed on one, and the budget, where the reader's memory ran into it;
// an EPS file whose metafile offset points into its PostScript section says that section holds
// no metafile.
TEST_F(RefusalTest, ARefusedFileNamesTheRecordOrTheSectionThatFailed)
{
    // A pattern brush of 2048 x 2048 bytes in a record of a few: more than the reader takes.
    Dib huge;
    huge.width = huge.height = 2048;
    huge.bitCount = 8;
    huge.pixels = Bytes(16, 0);
    Metafile pattern;
    pattern.setWindowExt(100, 100).patternBrush(dibBytes(huge)).rectangle(0, 0, 10, 10).eof();
    // Saved states the reader keeps, each a copy of the drawing state, before the first drawing.
    Metafile saved;
    saved.setWindowExt(100, 100);
    for (int i = 0; i < 4000; ++i)
        saved.record(fn::SAVEDC, {});
    saved.rectangle(0, 0, 10, 10).eof();
    Metafile plain;
    plain.setWindowExt(100, 100).rectangle(0, 0, 10, 10).eof();

    constexpr uint64_t kBudget = 256 << 10;
    struct Case {
        const char *what;
        Bytes file;
        uint64_t budget;
        std::string error; // after "<path>: "
    };
    const Case cases[] = {
        {"pattern", pattern.bare(), UINT64_MAX,
         "the reader failed before the first drawing record, on the record at byte 28 (function "
         "0x0142)"},
        {"saved", saved.bare(), kBudget,
         "the reader needs more than the 256 KiB budget before the first drawing record, on the "
         "record at byte "},
        {"postscript", epsWrap(plain.bare(), 31), UINT64_MAX,
         "EPS metafile section: offset 31 points into the PostScript section (bytes 30 to 78), "
         "which holds no metafile"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = write(std::string(c.what) + ".wmf", c.file);
        wmfhost::MemoryBudget budget(c.budget);
        {
            const wmfcli::Source source(file, &budget);
            EXPECT_FALSE(source.ok());
            EXPECT_EQ(source.error().rfind(file + ": " + c.error, 0), 0u) << source.error();
        }
        EXPECT_EQ(budget.taken(), 0u);
    }
    // The budget alone refused the saved states: within a larger one the file opens.
    wmfhost::MemoryBudget larger(16 << 20);
    EXPECT_TRUE(wmfcli::Source(write("saved.wmf", saved.bare()), &larger).ok());
}

// The puller calls on past failed records, but not for ever: after 1,000 of them, or 16 in a row,
// it stops, and its warning says that the picture ends there and why; with strict it stops at
// the first.
TEST_F(RefusalTest, ThePullerStopsAfterTooManyFailuresAndSaysThePictureEndsThere)
{
    Metafile spread;
    spread.setWindowExt(100, 100);
    for (int i = 0; i < 1003; ++i)
        spread.rectangle(0, 0, 10, 10).stretchDib(refusedDib());
    spread.eof();
    Metafile row;
    row.setWindowExt(100, 100).rectangle(0, 0, 10, 10);
    for (int i = 0; i < 20; ++i)
        row.stretchDib(refusedDib());
    row.rectangle(0, 0, 10, 10).eof();
    struct Case {
        const char *what;
        Bytes file;
        bool strict;
        uint64_t failures;
        uint64_t rectangles;
        const char *ending; // the end of the warning, or null when it must not say so
    };
    const Case cases[] = {
        {"spread", spread.bare(), false, 1000, 1000,
         ", and the picture ends there: the converter stops reading after 1000 failed records"},
        {"row", row.bare(), false, 16, 1,
         ", and the picture ends there: the converter stops reading after 16 failed records in a "
         "row"},
        {"strict", spread.bare(), true, 1, 1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        wmfcli::Source source(write(std::string(c.what) + ".wmf", c.file));
        ASSERT_TRUE(source.ok()) << source.error();
        HostServices *services = source.services();
        uint64_t rectangles = 0;
        const wmfcli::PullResult result = wmfcli::pullObjects(
            source.get(), services, c.strict, [&](GraphicObject *o) {
                rectangles += wmfhost::objectType(o) == GO_RECT;
                services->freeObject(services, o);
            });
        EXPECT_EQ(result.failures, c.failures);
        EXPECT_EQ(rectangles, c.rectangles);
        EXPECT_TRUE(result.cutShort());
        ASSERT_EQ(result.warnings.size(), 1u);
        const std::string &warning = result.warnings.front();
        if (c.ending) {
            EXPECT_TRUE(warning.size() > strlen(c.ending) &&
                        warning.compare(warning.size() - strlen(c.ending), std::string::npos,
                                        c.ending) == 0)
                << warning;
        } else {
            EXPECT_EQ(warning.find("the converter stops"), std::string::npos) << warning;
        }
    }
}

class RecordFactsTest : public ScratchFolderTest {};

// An extended text record at (x, y) without a rectangle: its bytes and one advance each.
Params extTextParams(int x, int y, const std::string &text, const std::vector<int> &advances)
{
    Params p;
    p.s16(y).s16(x).s16(int(text.size())).u16(0);
    for (char c : text)
        p.u8(uint8_t(c));
    if (text.size() % 2)
        p.u8(0);
    for (int advance : advances)
        p.s16(advance);
    return p;
}

// Each object as it is handed out, with what the facts said of it then; an image's rows are
// read first, as a page reads them.
struct Told {
    int32_t type = 0;
    std::optional<uint32_t> blit;
    ColorSlot brushColor{};
    std::vector<uint8_t> fourthBytes;
    std::vector<int16_t> advances;
    double stepX = 0, stepY = 0;
    int32_t x = 0, y = 0;
    std::optional<int32_t> storedHeight;
};

std::vector<Told> pullTold(const std::string &path)
{
    wmfcli::Source source(path);
    EXPECT_TRUE(source.ok()) << source.error();
    std::vector<Told> told;
    if (!source.ok())
        return told;
    HostServices *services = source.services();
    wmfcli::RecordFacts &facts = source.facts();
    wmfcli::pullObjects(
        source.get(), services, true,
        [&](GraphicObject *o) {
            Told t;
            t.type = wmfhost::objectType(o);
            if (const wmfcli::BlitFacts *blit = facts.blitOf(o)) {
                t.blit = blit->rasterOp;
                t.brushColor = blit->brush.fillColor;
            }
            if (t.type == GO_IMAGE) {
                ImageFields &image = reinterpret_cast<GoImage *>(o)->image;
                std::vector<uint8_t> row(image.rowBytes);
                while (image.readRow(&image, row.data()) > 0) {
                }
                if (const std::vector<uint8_t> *bytes = facts.fourthBytesOf(&image))
                    t.fourthBytes = *bytes;
            }
            if (const wmfcli::RunAdvances *run = facts.advancesOf(o)) {
                t.advances = run->advances;
                t.stepX = run->stepX;
                t.stepY = run->stepY;
            }
            if (t.type == GO_TEXT) {
                t.x = reinterpret_cast<GoText *>(o)->x1;
                t.y = reinterpret_cast<GoText *>(o)->y1;
            }
            t.storedHeight = facts.storedHeightOf(o);
            told.push_back(t);
            services->freeObject(services, o);
        },
        &facts);
    return told;
}

std::vector<Told> ofType(const std::vector<Told> &told, int32_t type)
{
    std::vector<Told> kept;
    for (const Told &t : told)
        if (t.type == type)
            kept.push_back(t);
    return kept;
}

TEST_F(RecordFactsTest, BlitsTellTheirRasterOperationAndWideBitmapsTheirFourthBytes)
{
    constexpr uint32_t kSrcAnd = 0x008800C6, kPatInvert = 0x005A0049, kSrcCopy = 0x00CC0020;
    Dib wide;
    wide.width = 3;
    wide.height = 2;
    wide.bitCount = 32;
    // Bottom row first, as stored: blue, green, red, fourth.
    wide.pixels = {1, 2, 3, 0x10, 1, 2, 3, 0x20, 1, 2, 3, 0x30,
                   4, 5, 6, 0x40, 4, 5, 6, 0x50, 4, 5, 6, 0xFF};
    Dib narrow;
    narrow.bitCount = 24;
    narrow.pixels = paddedRows({{1, 2, 3}});
    Metafile m;
    // The brush that the blits meet, which no fill has carried yet.
    m.brush(0, 10, 20, 30).select(0);
    m.stretchDib(dibBytes(wide), Placement{0, 0, 30, 20, 0, 0, kSrcAnd})
        .record(fn::PATBLT, Params().u32(kPatInvert).s16(10).s16(10).s16(0).s16(0))
        .stretchDib(dibBytes(narrow), Placement{0, 0, 10, 10, 0, 0, kSrcCopy})
        .rectangle(0, 0, 5, 5)
        .eof();
    const std::vector<Told> told = pullTold(write("blits.wmf", m.bare()));
    const std::vector<Told> images = ofType(told, GO_IMAGE), rects = ofType(told, GO_RECT);
    ASSERT_EQ(images.size(), 2u);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(images[0].blit, kSrcAnd);
    EXPECT_EQ(images[0].brushColor.red, 10);
    EXPECT_EQ(images[0].brushColor.green, 20);
    EXPECT_EQ(images[0].brushColor.blue, 30);
    EXPECT_EQ(images[0].fourthBytes, (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x40, 0x50, 0xFF}));
    EXPECT_EQ(images[1].blit, kSrcCopy);
    EXPECT_TRUE(images[1].fourthBytes.empty()) << "a 24-bit bitmap has no fourth byte";
    EXPECT_EQ(rects[0].blit, kPatInvert);
    EXPECT_EQ(rects[1].blit, std::nullopt) << "a rectangle record is no blit";
}

TEST_F(RecordFactsTest, RunsTellTheirAdvancesAlongTheRunAndFontsTheirStoredHeight)
{
    // Two runs cut at the wide gap, in a window that halves x and doubles y: level text steps
    // along x, text turned a quarter along y.
    const std::string text = "ab cd";
    const std::vector<int> advances = {10, 10, 60, 10, 10};
    Metafile m;
    m.setMapMode(8).setWindowExt(2000, 500).setViewportExt(1000, 1000);
    m.font(20, 10).select(0).record(fn::EXTTEXTOUT, extTextParams(100, 400, text, advances));
    m.font(-20, 10, 900).select(1).record(fn::EXTTEXTOUT, extTextParams(100, 400, text, advances));
    m.textOut(0, 0, "x").eof();
    const std::vector<Told> told = pullTold(write("runs.wmf", m.bare()));
    const std::vector<Told> fonts = ofType(told, GO_FONT), runs = ofType(told, GO_TEXT);
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].storedHeight, 20) << "a cell height";
    EXPECT_EQ(fonts[1].storedHeight, -20) << "an em height";
    ASSERT_EQ(runs.size(), 5u);
    const std::vector<int16_t> first = {10, 10, 60}, second = {10, 10};
    for (size_t turned = 0; turned < 2; ++turned) {
        SCOPED_TRACE(turned ? "turned" : "level");
        // The record's last run comes out ahead of the runs before it.
        const Told &a = runs[2 * turned + 1], &b = runs[2 * turned];
        EXPECT_EQ(a.advances, first);
        EXPECT_EQ(b.advances, second);
        EXPECT_DOUBLE_EQ(a.stepX, b.stepX);
        EXPECT_DOUBLE_EQ(a.stepY, b.stepY);
        // The second run starts where the first run's advances lead, by the step.
        EXPECT_NEAR(b.x - a.x, 80 * a.stepX, 1);
        EXPECT_NEAR(b.y - a.y, 80 * a.stepY, 1);
        // Along the angle an advance spans as much of the picture as along x.
        EXPECT_NEAR(turned ? fabs(a.stepY) : fabs(a.stepX), 0.5, 1e-3);
        EXPECT_NEAR(turned ? a.stepX : a.stepY, 0, 1e-3);
    }
    EXPECT_TRUE(runs[4].advances.empty()) << "a plain text record gives no advances";
}

} // namespace
} // namespace wmftest
