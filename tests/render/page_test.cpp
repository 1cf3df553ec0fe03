// The page core's paint decisions, made once for every output: small metafiles drawn through a
// page into a backend that only records the primitives it is handed, so that each decision
// (fill and outline or not, and with what; hatches and their background; pens with their width,
// dashes and caps; regions; images and their enlargement; text runs, their clips and characters)
// is checked without any format's own translation in between.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "draw/backend.h"
#include "draw/bitmaps.h"
#include "draw/page.h"
#include "draw/text_layout.h"
#include "tests/support/harness.h"
#include "tests/support/pictures.h"

namespace wmftest {
namespace {

using wmfcli::Box;
using wmfcli::ClipKind;
using wmfcli::Figure;
using wmfcli::Paint;
using wmfcli::PaintKind;
using wmfcli::Pen;

constexpr int BS_HOLLOW = 1;
constexpr int PS_DASH = 1;
constexpr int HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4,
              HS_DIAGCROSS = 5;
constexpr int R2_NOTCOPYPEN = 4, R2_XORPEN = 7, R2_MASKPEN = 9, R2_NOP = 11, R2_MERGEPEN = 15;
constexpr int OPAQUE = 2, TRANSPARENT = 1;

std::string number(double value)
{
    char text[32];
    snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string color(const ColorSlot &c)
{
    char text[8];
    snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
    return text;
}

// A raster operation other than the copy, by its truth table.
std::string op(wmfcli::RasterOp o, wmfcli::RasterOp copy = wmfcli::kPatCopy)
{
    char text[8];
    snprintf(text, sizeof text, " op %02x", o);
    return o == copy ? "" : text;
}

std::string box(const Box &b)
{
    return number(b.left) + "," + number(b.bottom) + "-" + number(b.right) + "," + number(b.top);
}

std::string figure(const Figure &f)
{
    switch (f.kind) {
    case Figure::Kind::Box:
        return "box " + box(f.box) +
               (f.rx || f.ry ? " corners " + number(f.rx) + "," + number(f.ry) : "");
    case Figure::Kind::Ellipse:
        return "ellipse at " + number(f.ellipse.cx) + "," + number(f.ellipse.cy);
    case Figure::Kind::Arc:
        return "arc";
    case Figure::Kind::Pie:
        return "pie";
    case Figure::Kind::Chord:
        return "chord";
    case Figure::Kind::Points:
        return std::string(f.closed ? "polygon" : "polyline") + " of " +
               std::to_string(f.points ? f.points->count : 0) + (f.evenOdd() ? " even-odd" : "");
    case Figure::Kind::Region:
        return "region";
    }
    return "?";
}

std::string paint(const Paint &p)
{
    switch (p.kind) {
    case PaintKind::Solid:
        return "solid " + color(p.color) + op(p.op);
    case PaintKind::Hatch:
        return std::string("hatch ") + (p.lines.horizontal ? "-" : "") +
               (p.lines.vertical ? "|" : "") + (p.lines.down ? "\\" : "") +
               (p.lines.up ? "/" : "") + " every " + number(p.spacing) + " " + color(p.color) +
               (p.opaqueBackground ? " on " + color(p.background) : " clear") + op(p.op);
    case PaintKind::Pattern:
        return "pattern " + std::to_string(p.patternIndex) + " in " +
               color({p.twoColors[0].red, p.twoColors[0].green, p.twoColors[0].blue, 0}) + "," +
               color({p.twoColors[1].red, p.twoColors[1].green, p.twoColors[1].blue, 0}) + op(p.op);
    }
    return "?";
}

std::string pen(const Pen &p)
{
    std::string text = color(p.color) + " width " + number(p.width);
    for (int i = 0; i < p.dashes.count; ++i)
        text += (i ? "," : " dashes ") + number(p.dashes.length[size_t(i)]);
    return text + (p.roundCaps ? " round" : " butt") + op(p.op);
}

// Every primitive as a line of text.
class RecordingBackend : public wmfcli::Backend {
public:
    std::vector<std::string> calls;

    void fill(const Figure &f, const Paint &p) override
    {
        calls.push_back("fill " + figure(f) + " with " + paint(p));
    }
    void stroke(const Figure &f, const Pen &p) override
    {
        calls.push_back("stroke " + figure(f) + " with " + pen(p));
    }
    void fillAndStroke(const Figure &f, const Paint &p, const Pen &line) override
    {
        calls.push_back("fill " + figure(f) + " with " + paint(p) + ", stroke with " + pen(line));
    }
    void image(wmfcli::PlacedImage &i, const wmfcli::Blit &b) override
    {
        calls.push_back("image at " + number(i.left()) + "," + number(i.top()) + " " +
                        number(i.width()) + "x" + number(i.height()) + " of " +
                        std::to_string(i.pixelsWide()) + "x" + std::to_string(i.pixelsHigh()) +
                        (i.enlarged() ? " enlarged" : " reduced") +
                        (i.surface() ? "" : " unreadable") + op(b.op, wmfcli::kSrcCopy) +
                        (b.brush ? " with " + paint(*b.brush) : ""));
    }
    void text(const wmfcli::TextRun &run) override
    {
        calls.push_back("text \"" + run.utf8() + "\" at " + number(run.x()) + "," +
                        number(run.y()) + " height " + std::to_string(run.font().height) + " in " +
                        run.font().desc.faceName + " " + color(run.font().color));
    }
    void pushClip(const Box &b, ClipKind kind) override
    {
        calls.push_back(std::string(kind == ClipKind::Picture ? "clip " : "clip record ") + box(b));
    }
    void popClip() override { calls.push_back("unclip"); }
};

class PageTest : public HostTest {
protected:
    // The primitives the page hands out for the picture, drawn at one output pixel to the unit
    // unless the options say otherwise.
    std::vector<std::string> record(Metafile picture, wmfcli::PageOptions options = {})
    {
        picture.eof();
        return record(picture.bare(), options);
    }
    std::vector<std::string> record(const Bytes &metafile, wmfcli::PageOptions options)
    {
        Session session(services, metafile);
        EXPECT_TRUE(session.open());
        RecordingBackend backend;
        {
            wmfcli::Page page(backend, options);
            for (;;) {
                Object object = session.next();
                if (!object)
                    ADD_FAILURE() << "the reader failed";
                if (!object || typeOf(object) == GO_END)
                    break;
                page.draw(object.get());
            }
        }
        return backend.calls;
    }
};

// A canvas of 100 x 50 units: logical (x, y) is the device point (x, 50 - y).
Metafile canvas100()
{
    return canvas(100, 50);
}

struct FigureCase {
    const char *name;
    void (*draw)(Metafile &m);
    std::vector<std::string> calls;
};

const FigureCase kFigureCases[] = {
    {"a solid brush and a pen fill and outline together",
     [](Metafile &m) {
         m.pen(0, 3, 0, 0, 128).select(0).brush(BS_SOLID, 255, 200, 0).select(1);
         m.rectangle(20, 5, 60, 15);
     },
     {"fill box 20,35-60,45 with solid #ffc800, stroke with #000080 width 3 round"}},
    {"a hollow brush outlines only",
     [](Metafile &m) {
         m.pen(0, 1, 0, 0, 0).select(0).brush(BS_HOLLOW, 0, 0, 0).select(1);
         m.record(fn::ELLIPSE, {40, 90, 10, 10});
     },
     {"stroke ellipse at 50,25 with #000000 width 1 round"}},
    {"a null pen fills only, and a polygon fills by the even-odd rule",
     [](Metafile &m) {
         redFill(m).record(fn::POLYGON,
                           Params().s16(3).s16(10).s16(10).s16(50).s16(10).s16(30).s16(40));
     },
     {"fill polygon of 3 even-odd with solid #ff0000"}},
    {"a hollow brush and a null pen draw nothing",
     [](Metafile &m) {
         m.pen(PS_NULL, 0, 0, 0, 0).select(0).brush(BS_HOLLOW, 0, 0, 0).select(1);
         m.rectangle(20, 5, 60, 15);
     },
     {}},
    {"the raster operation that draws nothing outlines nothing either",
     [](Metafile &m) {
         m.pen(0, 1, 0, 0, 0).select(0).brush(BS_SOLID, 255, 0, 0).select(1);
         m.record(fn::SETROP2, {R2_NOP}).rectangle(20, 5, 60, 15);
     },
     {}},
    {"corner sizes are halved into radii",
     [](Metafile &m) {
         redFill(m).record(fn::ROUNDRECT, {10, 20, 35, 60, 5, 20});
     },
     {"fill box 20,15-60,45 corners 10,5 with solid #ff0000"}},
    {"regions are filled, never outlined; an inverting one inverts the page whatever the fill",
     [](Metafile &m) {
         m.pen(0, 4, 0, 0, 0).select(0).brush(BS_SOLID, 255, 0, 0).select(1);
         m.record(fn::CREATEREGION, twoBandRegion()).record(fn::PAINTREGION, {2});
         m.brush(BS_HOLLOW, 0, 0, 0).select(3).record(fn::PAINTREGION, {2});
         m.record(fn::INVERTREGION, {2});
     },
     {"fill region with solid #ff0000", "fill region with solid #ffffff op 55"}},
    {"lines are the pen's alone; a pie and a chord are closed figures",
     [](Metafile &m) {
         m.pen(0, 2, 0, 128, 0).select(0).brush(BS_SOLID, 0, 0, 255).select(1);
         m.record(fn::POLYLINE, Params().s16(2).s16(0).s16(0).s16(10).s16(10));
         m.record(fn::ARC, {10, 90, 40, 10, 40, 90, 10, 10});
         m.record(fn::PIE, {10, 90, 40, 10, 40, 90, 10, 10});
         m.record(fn::CHORD, {10, 90, 40, 10, 40, 90, 10, 10});
     },
     {"stroke polyline of 2 with #008000 width 2 round", "stroke arc with #008000 width 2 round",
      "fill pie with solid #0000ff, stroke with #008000 width 2 round",
      "fill chord with solid #0000ff, stroke with #008000 width 2 round"}},
};

TEST_F(PageTest, FiguresAreFilledAndOutlinedAsTheirBrushAndPenSay)
{
    for (const FigureCase &c : kFigureCases) {
        SCOPED_TRACE(c.name);
        Metafile m = canvas100();
        c.draw(m);
        EXPECT_EQ(record(m), c.calls);
    }
}

// Each hatch style's lines (horizontal across, the forward diagonal falling to the right as the
// picture is seen, the backward one rising), 8 output pixels apart at any scale, over the
// background colour only when the background is opaque.
TEST_F(PageTest, HatchesTakeTheirLinesAndTheirBackgroundOnlyWhenOpaque)
{
    const struct {
        int style;
        const char *lines;
    } styles[] = {{HS_HORIZONTAL, "-"}, {HS_VERTICAL, "|"}, {HS_FDIAGONAL, "\\"},
                  {HS_BDIAGONAL, "/"},  {HS_CROSS, "-|"},   {HS_DIAGCROSS, "\\/"}};
    for (const auto &s : styles)
        for (const int mode : {OPAQUE, TRANSPARENT}) {
            SCOPED_TRACE(std::to_string(s.style) + " " + std::to_string(mode));
            Metafile m = canvas100();
            m.record(fn::SETBKMODE, {mode}).record(fn::SETBKCOLOR, Params().color(0, 0, 255));
            m.pen(PS_NULL, 0, 0, 0, 0).select(0).brush(BS_HATCHED, 0, 128, 0, s.style).select(1);
            m.rectangle(20, 5, 60, 15);
            const std::string background = mode == OPAQUE ? " on #0000ff" : " clear";
            EXPECT_EQ(record(m, {0.25, false}),
                      std::vector<std::string>{"fill box 20,35-60,45 with hatch " +
                                               std::string(s.lines) + " every 8 #008000" +
                                               background});
        }
}

// Fills and pens carry their colours and the raster operation that combines them with the page:
// the binary modes as truth tables over the pen and the page.
TEST_F(PageTest, RasterOperationsGoWithTheirPaintsAndPens)
{
    Metafile m = canvas100();
    m.pen(0, 1, 0, 0, 255).select(0).brush(BS_SOLID, 255, 0, 0).select(1);
    for (const int op : {R2_NOTCOPYPEN, R2_XORPEN, R2_MERGEPEN, R2_MASKPEN})
        m.record(fn::SETROP2, {op})
            .record(fn::POLYLINE, Params().s16(2).s16(0).s16(0).s16(9).s16(9));
    m.record(fn::SETROP2, {R2_NOTCOPYPEN}).rectangle(0, 0, 10, 10);
    patternBrush(m).select(2).rectangle(0, 0, 10, 10);
    m.record(fn::SETROP2, {R2_XORPEN}).rectangle(0, 0, 10, 10);
    const std::string box = "fill box 0,40-10,50 with ";
    EXPECT_EQ(record(m),
              (std::vector<std::string>{
                  "stroke polyline of 2 with #0000ff width 1 round op 0f",
                  "stroke polyline of 2 with #0000ff width 1 round op 5a",
                  "stroke polyline of 2 with #0000ff width 1 round op fa",
                  "stroke polyline of 2 with #0000ff width 1 round op a0",
                  box + "solid #ff0000 op 0f, stroke with #0000ff width 1 round op 0f",
                  box + "pattern 0 in #000000,#ffffff op 0f, stroke with #0000ff width 1 round "
                        "op 0f",
                  box + "pattern 0 in #000000,#ffffff op 5a, stroke with #0000ff width 1 "
                        "round op 5a",
              }));
}

// A pen of width 0 is one output pixel; a thinner one keeps its width unless the pixel floor
// raises it, and a raised dashed pen is dashed as a thin one. Dashes grow with the width; only a
// solid line ends round.
TEST_F(PageTest, PensTakeTheirWidthDashesAndCaps)
{
    const struct {
        int style, width;
        double pixel;
        bool floor;
        const char *pen;
    } cases[] = {
        {0, -3, 4, false, "#000000 width 4 round"},
        {0, 1, 4, false, "#000000 width 1 round"},
        {0, 1, 4, true, "#000000 width 4 round"},
        {0, 6, 4, true, "#000000 width 6 round"},
        {PS_DASH, 1, 0.5, false, "#000000 width 1 dashes 18,6 butt"},
        {PS_DASH, 3, 0.5, false, "#000000 width 3 dashes 9,3 butt"},
        {PS_DASH, 3, 4, true, "#000000 width 4 dashes 72,24 butt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pen);
        Metafile m = canvas100();
        m.pen(c.style, c.width, 0, 0, 0).select(0);
        m.record(fn::POLYLINE, Params().s16(2).s16(0).s16(0).s16(10).s16(10));
        EXPECT_EQ(record(m, {c.pixel, c.floor}),
                  std::vector<std::string>{std::string("stroke polyline of 2 with ") + c.pen});
    }
}

// An image lands on its destination, and is enlarged when it covers at least as many output
// pixels as it has: the same bitmaps are enlarged or reduced by the size of an output pixel.
TEST_F(PageTest, ImagesArePlacedAndEnlargedByOutputPixels)
{
    const std::string enlargedSmall = "image at 10,50 40x40 of 2x2 enlarged";
    const auto calls = [&](double pixel) { return record(imagePicture(), {pixel, false}); };
    EXPECT_EQ(calls(1),
              (std::vector<std::string>{enlargedSmall, "image at 70,40 20x20 of 40x40 reduced"}));
    EXPECT_EQ(calls(0.5),
              (std::vector<std::string>{enlargedSmall, "image at 70,40 20x20 of 40x40 enlarged"}));
    EXPECT_EQ(calls(20), (std::vector<std::string>{"image at 10,50 40x40 of 2x2 enlarged",
                                                   "image at 70,40 20x20 of 40x40 reduced"}));
    EXPECT_EQ(calls(21), (std::vector<std::string>{"image at 10,50 40x40 of 2x2 reduced",
                                                   "image at 70,40 20x20 of 40x40 reduced"}));
}

// A clip replaces the one before (the reader's rectangles are not intersections); a clipped text
// record's runs are drawn within its clip, which ends with the record, and the run of the next
// record is drawn in the picture's clip alone. Characters come converted from the run's
// character set.
TEST_F(PageTest, ClipsReplaceEachOtherAndATextRecordsClipEndsWithIt)
{
    Metafile m = canvas(200, 60);
    m.record(fn::INTERSECTCLIPRECT, {50, 190, 0, 0});
    m.font(-24, 0, 0, 400, "Arial").select(0);
    Params ext;
    ext.s16(40).s16(10).s16(4).u16(0x0004).s16(10).s16(30).s16(50).s16(70); // clipped
    for (const char c : std::string("H\xe9"))
        ext.u8(uint8_t(c));
    m.record(fn::EXTTEXTOUT, ext);
    m.record(fn::TEXTOUT, textOutParams(120, 10, "HH"));
    m.record(fn::INTERSECTCLIPRECT, {55, 180, 0, 0});
    const std::vector<std::string> calls = record(m);
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0], "clip 0,10-190,60");
    EXPECT_EQ(calls[1], "clip record 10,-10-50,30");
    EXPECT_EQ(calls[2], "text \"H\xc3\xa9\" at 10,20 height 24 in Arial #000000");
    EXPECT_EQ(calls[3], "unclip");
    EXPECT_EQ(calls[4], "text \"HH\" at 120,50 height 24 in Arial #000000");
    EXPECT_EQ(calls[5], "unclip");
    EXPECT_EQ(calls[6], "clip 0,5-180,60");
    EXPECT_EQ(calls[7], "unclip"); // the page pops what it pushed when it ends
}

} // namespace
} // namespace wmftest
