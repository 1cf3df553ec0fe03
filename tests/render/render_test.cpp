// The converter's renderer: small metafiles from the builder drawn into memory and checked by
// their pixels (placement, fills, hatches, clips, text, arcs, images, patterns, regions, raster
// operations), the text conversion of character sets, and files written by renderFile.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "cairo/cairo_backend.h"
#include "convert/render_file.h"
#include "draw/charsets.h"
#include "draw/page.h"
#include "draw/png_writer.h"
#include "draw/text_layout.h"
#include "source/source.h"
#include "tests/support/harness.h"
#include "tests/support/pictures.h"
#include "tests/support/scratch_folder.h"

namespace wmftest {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kGreen = 0x00FF00,
                   kBlue = 0x0000FF, kCyan = 0x00FFFF;

// Ink bounds, inclusive: left, top, right, bottom; all -1 when nothing matched.
using Bounds = std::array<int, 4>;

class Pixels {
public:
    explicit Pixels(cairo_surface_t *surface) : surface_(surface, cairo_surface_destroy)
    {
        cairo_surface_flush(surface);
    }
    int width() const { return cairo_image_surface_get_width(surface_.get()); }
    int height() const { return cairo_image_surface_get_height(surface_.get()); }
    uint32_t at(int x, int y) const
    {
        const uint8_t *row = cairo_image_surface_get_data(surface_.get()) +
                             y * cairo_image_surface_get_stride(surface_.get());
        return reinterpret_cast<const uint32_t *>(row)[x] & 0xFFFFFF;
    }
    template <class Match> Bounds bounds(Match match) const
    {
        Bounds b{-1, -1, -1, -1};
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                if (match(at(x, y))) {
                    b = b[0] < 0 ? Bounds{x, y, x, y}
                                 : Bounds{std::min(b[0], x), std::min(b[1], y), std::max(b[2], x),
                                          std::max(b[3], y)};
                }
        return b;
    }
    Bounds boundsOf(uint32_t color) const
    {
        return bounds([color](uint32_t c) { return c == color; });
    }
    Bounds ink() const
    {
        return bounds([](uint32_t c) { return c != kWhite; });
    }

private:
    std::shared_ptr<cairo_surface_t> surface_;
};

bool dark(uint32_t c)
{
    return ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) < 3 * 128;
}

class RenderTest : public HostTest {
protected:
    // Opens the picture through the plug-in and draws every object at the scale.
    Pixels draw(Metafile picture, double scale = 1, bool pixelHairlines = false)
    {
        picture.eof();
        Session session(services, picture.bare());
        EXPECT_TRUE(session.open());
        const int width = int(session.info().pixelWidth * scale);
        const int height = int(session.info().pixelHeight * scale);
        cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t *cr = cairo_create(surface);
        {
            wmfcli::CairoBackend backend(cr, {0, session.info().pixelHeight, scale, scale});
            wmfcli::Page page(backend, {backend.pixel(), pixelHairlines});
            for (;;) {
                Object object = session.next();
                if (!object)
                    ADD_FAILURE() << "the reader failed";
                if (!object || typeOf(object) == GO_END)
                    break;
                page.draw(object.get());
            }
        }
        EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
        cairo_destroy(cr);
        return Pixels(surface);
    }
};

TEST_F(RenderTest, RectangleFillsItsPixelsWithTheTopOfThePictureAtTheTop)
{
    Metafile m = canvas(100, 50);
    redFill(m).rectangle(20, 5, 60, 15);
    EXPECT_EQ(draw(m).boundsOf(kRed), (Bounds{20, 5, 59, 14}));
    EXPECT_EQ(draw(m, 2).boundsOf(kRed), (Bounds{40, 10, 119, 29}));
}

TEST_F(RenderTest, OutlineStrokesTheEdgeInThePenColour)
{
    Metafile m = canvas(100, 50);
    m.pen(0, 3, 0, 0, 255).select(0).brush(BS_SOLID, 255, 0, 0).select(1);
    m.rectangle(20, 10, 60, 40);
    const Pixels pixels = draw(m);
    EXPECT_EQ(pixels.at(40, 25), kRed);
    EXPECT_EQ(pixels.at(20, 25), kBlue);
    EXPECT_EQ(pixels.at(40, 10), kBlue);
    EXPECT_EQ(pixels.at(40, 5), kWhite);
}

// Pens keep their own width however small the picture is shown: a picture of 1000 x 500 units
// shown at 100 x 50 pixels, a line along y = 255 units, the middle of pixel row 25. Drawn a whole
// pixel wide, the width-1 pens of drawings made at a fine resolution would fill them black.
// A pen keeps its width however thin the picture is shown, unless the pixel floor is asked for;
// a raised dashed pen is dashed as a thin pen is.
TEST_F(RenderTest, PensNarrowerThanAPixelKeepTheirWidthUnlessFloored)
{
    struct Case {
        int width; // device units, ten to the pixel
        int style; // PS_SOLID or PS_DASH
        bool floored;
        int rows;        // dark rows across the line
        bool gapAlongIt; // white pixels on the line's middle row
    } cases[] = {
        {1, 0, false, 0, false}, {2, 0, false, 0, false}, {30, 0, false, 3, false},
        {1, 0, true, 1, false},  {2, 0, true, 1, false},  {30, 0, true, 3, false},
        {2, 1, true, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << (c.floored ? " floored" : ""));
        Metafile m = canvas(1000, 500);
        m.pen(c.style, c.width, 0, 0, 0).select(0).moveTo(100, 255).lineTo(900, 255);
        const Pixels pixels = draw(m, 0.1, c.floored);
        int rows = 0;
        for (int y = 0; y < 50; ++y)
            rows += dark(pixels.at(50, y));
        EXPECT_EQ(rows, c.rows);
        EXPECT_NE(pixels.at(50, 25), kWhite);
        bool gap = false;
        for (int x = 15; x < 85; ++x)
            gap = gap || pixels.at(x, 25) == kWhite;
        EXPECT_EQ(gap, c.gapAlongIt);
    }
}

// Hatch lines are told apart by the longest run of line pixels in each direction: a line of the
// hatch runs through the whole square, anything across it only a pixel or two.
TEST_F(RenderTest, HatchesRunTheirWay)
{
    enum Direction { Across, Down, Falling, Rising }; // (1,0), (0,1), (1,1), (1,-1) on screen
    struct Case {
        int hatch;
        std::vector<Direction> lines;
    } cases[] = {
        {0, {Across}},          // HS_HORIZONTAL
        {1, {Down}},            // HS_VERTICAL
        {2, {Falling}},         // HS_FDIAGONAL, "\"
        {3, {Rising}},          // HS_BDIAGONAL, "/"
        {4, {Across, Down}},    // HS_CROSS
        {5, {Falling, Rising}}, // HS_DIAGCROSS
    };
    const int steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hatch);
        Metafile m = canvas(64, 64);
        m.record(fn::SETBKMODE, {1});
        m.pen(PS_NULL, 0, 0, 0, 0).select(0).brush(BS_HATCHED, 0, 0, 0, c.hatch).select(1);
        m.rectangle(0, 0, 64, 64);
        const Pixels pixels = draw(m);
        for (int d = 0; d < 4; ++d) {
            int longest = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    int run = 0;
                    for (int px = x, py = y;
                         px < 64 && py >= 0 && py < 64 && dark(pixels.at(px, py));
                         px += steps[d][0], py += steps[d][1])
                        ++run;
                    longest = std::max(longest, run);
                }
            const bool expected = std::count(c.lines.begin(), c.lines.end(), Direction(d)) > 0;
            if (expected)
                EXPECT_GE(longest, 48) << "direction " << d;
            else
                EXPECT_LE(longest, 4) << "direction " << d;
        }
    }
}

// Hatch lines are one output pixel wide and 8 output pixels apart at every scale: a square of
// 64 x 64 output pixels holds 8 of them, seen across the middle.
TEST_F(RenderTest, HatchSpacingIsInOutputPixels)
{
    struct Case {
        int hatch;
        bool alongColumn; // look down the middle column (horizontal lines) or along the row
    } cases[] = {{0, true}, {1, false}};
    for (const double scale : {0.1, 1.0, 2.0})
        for (const Case &c : cases) {
            SCOPED_TRACE("hatch " + std::to_string(c.hatch) + " at " + std::to_string(scale));
            const int units = int(64 / scale);
            Metafile m = canvas(units, units);
            m.record(fn::SETBKMODE, {1});
            m.pen(PS_NULL, 0, 0, 0, 0).select(0).brush(BS_HATCHED, 0, 0, 0, c.hatch).select(1);
            m.rectangle(0, 0, units, units);
            const Pixels pixels = draw(m, scale);
            std::vector<int> lines;
            for (int i = 0; i < 64; ++i)
                if (dark(c.alongColumn ? pixels.at(32, i) : pixels.at(i, 32)))
                    lines.push_back(i);
            EXPECT_EQ(lines.size(), 8u);
            for (size_t i = 1; i < lines.size(); ++i)
                EXPECT_EQ(lines[i] - lines[i - 1], 8);
        }
}

TEST_F(RenderTest, HatchBackgroundIsFilledOnlyWhenOpaque)
{
    for (const auto &[mode, background] : {std::pair{2, kBlue}, std::pair{1, kWhite}}) {
        SCOPED_TRACE(mode);
        Metafile m = canvas(64, 64);
        m.record(fn::SETBKMODE, {mode}).record(fn::SETBKCOLOR, Params().color(0, 0, 255));
        m.pen(PS_NULL, 0, 0, 0, 0).select(0).brush(BS_HATCHED, 0, 0, 0, 4).select(1);
        m.rectangle(0, 0, 64, 64);
        const Pixels pixels = draw(m);
        int lines = 0, back = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                lines += pixels.at(x, y) == kBlack;
                back += pixels.at(x, y) == background;
            }
        EXPECT_GT(lines, 64 * 8);
        EXPECT_EQ(lines + back, 64 * 64);
    }
}

TEST_F(RenderTest, ClipCutsAndIsReplacedNotIntersected)
{
    const auto clip = [](Metafile &m, int left, int top, int right, int bottom) -> Metafile & {
        return m.record(fn::INTERSECTCLIPRECT, {bottom, right, top, left});
    };
    struct Case {
        const char *name;
        Metafile picture;
        Bounds red;
    };
    // The fill comes first, and a rectangle off the picture, so that the clips stand among the
    // drawing records.
    Metafile start = canvas(100, 50);
    redFill(start).rectangle(-20, -20, -10, -10);
    Metafile cut = start, replaced = start, restored = start;
    clip(cut, 10, 10, 30, 20);
    clip(clip(replaced, 10, 10, 30, 20), 50, 30, 70, 40);
    clip(restored.record(fn::SAVEDC, {}), 10, 10, 30, 20).record(fn::RESTOREDC, {-1});
    const Case cases[] = {
        {"a clip cuts", cut, {10, 10, 29, 19}},
        {"a second clip replaces the first", replaced, {50, 30, 69, 39}},
        {"a restore lifts the clip", restored, {0, 0, 99, 49}},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        c.picture.rectangle(0, 0, 100, 50);
        EXPECT_EQ(draw(c.picture).boundsOf(kRed), c.red);
    }
}

// The ink of "HHHH" (no descenders) against its point (100, 50), for each alignment.
TEST_F(RenderTest, TextSitsWhereItsAlignmentPutsIt)
{
    constexpr int x = 100, y = 50;
    struct Case {
        const char *name;
        int align;
        int escapement;
        bool (*placed)(const Bounds &ink);
    } cases[] = {
        {"left, top: right of and below the point", 0x0000, 0,
         [](const Bounds &b) { return b[0] >= x && b[1] >= y && b[2] - b[0] > b[3] - b[1]; }},
        {"right, bottom: left of and above", 0x0002 | 0x0008, 0,
         [](const Bounds &b) { return b[2] <= x && b[3] <= y; }},
        {"centre, baseline: across the point, standing on it", 0x0006 | 0x0018, 0,
         [](const Bounds &b) {
             return b[0] < x - 10 && b[2] > x + 10 && b[3] <= y && b[3] >= y - 2;
         }},
        {"turned 90 degrees counter-clockwise: upwards, right of the point", 0x0000, 900,
         [](const Bounds &b) { return b[0] >= x && b[3] <= y && b[3] - b[1] > b[2] - b[0]; }},
    };
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](const Case &c) {
        Metafile m = canvas(200, 100);
        m.font(-20, 0, c.escapement, 400, "Arial").select(0);
        m.record(fn::SETTEXTCOLOR, Params().color(0, 0, 255));
        m.record(fn::SETTEXTALIGN, {c.align});
        m.record(fn::TEXTOUT, textOutParams(x, y, "HHHH"));
        const Bounds ink = draw(m).bounds(
            [](uint32_t p) { return (p & 0xFF) > 128 && (p >> 16) < 128; });
        ASSERT_NE(ink[0], -1) << "no text drawn";
        EXPECT_TRUE(c.placed(ink)) << ink[0] << "," << ink[1] << " - " << ink[2] << "," << ink[3];
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// ETO_CLIPPED cuts the runs of its own record, not the shapes or the text that follow.
TEST_F(RenderTest, TextClipCutsOnlyItsRecord)
{
    Metafile m = canvas(200, 100);
    redFill(m).font(-40, 0, 0, 400, "Arial").select(2);
    Params ext;
    ext.s16(20).s16(10).s16(6).u16(0x0004).s16(10).s16(10).s16(40).s16(80);
    for (char c : std::string("HHHHHH"))
        ext.u8(uint8_t(c));
    m.record(fn::EXTTEXTOUT, ext).rectangle(150, 10, 190, 30);
    m.record(fn::TEXTOUT, textOutParams(100, 50, "HH"));
    const Pixels pixels = draw(m);
    int clippedLeft = 200, clippedRight = -1, after = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint32_t c = pixels.at(x, y);
            if (!dark(c) || (c >> 16) != (c & 0xFF)) // grey: the text
                continue;
            if (x < 100) {
                clippedLeft = std::min(clippedLeft, x);
                clippedRight = std::max(clippedRight, x);
            } else {
                ++after;
            }
        }
    EXPECT_GE(clippedLeft, 10);
    EXPECT_GE(clippedRight, 30);
    EXPECT_LT(clippedRight, 40);
    EXPECT_GT(after, 100);
    EXPECT_EQ(pixels.boundsOf(kRed), (Bounds{150, 10, 189, 29}));
}

// A round rectangle's corner sizes are the whole corner ellipse: the box 10,10 - 110,70 with
// corners 40 x 20 has corner ellipses of radii 20 and 10, the top-left one centred on (30, 20).
// Where the rectangle's red starts along a row or down a column follows from that ellipse.
TEST_F(RenderTest, RoundRectCornersAreHalfTheirSizes)
{
    Metafile m = canvas(120, 80);
    redFill(m).record(fn::ROUNDRECT, {20, 40, 70, 110, 10, 10});
    const Pixels pixels = draw(m);
    const auto red = [&](int x, int y) {
        const uint32_t c = pixels.at(x, y);
        return (c >> 16) > 128 && (c & 0xFF) < 128;
    };
    struct Case {
        const char *name;
        bool alongRow;
        int line;  // the row or column
        int first; // its first red pixel: where the ellipse crosses the pixels' middles
    } cases[] = {
        {"row 12", true, 12, 17},     // 30 - 20 * sqrt(1 - (7.5 / 10)^2) = 16.8
        {"row 20", true, 20, 10},     // the corner's middle: the box's edge
        {"column 12", false, 12, 15}, // 20 - 10 * sqrt(1 - (17.5 / 20)^2) = 15.2
        {"column 30", false, 30, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int first = -1;
        for (int i = 0; i < 80 && first < 0; ++i)
            if (c.alongRow ? red(i, c.line) : red(c.line, i))
                first = i;
        EXPECT_EQ(first, c.first);
    }
}

// A font's width condenses or expands the face across: the run's ink grows with the width asked
// for, its height stays that of the character height; width 0 keeps the face's own shape.
TEST_F(RenderTest, FontWidthScalesTheRunAcross)
{
    const auto ink = [&](int width) {
        Metafile m = canvas(400, 100);
        m.font(-40, width, 0, 400, "Arial").select(0);
        m.record(fn::TEXTOUT, textOutParams(10, 10, "HHHH"));
        return draw(m).bounds(dark);
    };
    const Bounds natural = ink(0);
    ASSERT_NE(natural[0], -1) << "no text drawn";
    const int naturalHeight = natural[3] - natural[1];
    struct Case {
        int width;
    } cases[] = {{10}, {20}, {40}};
    const Bounds narrow = ink(cases[0].width);
    const double perUnit = double(narrow[2] - narrow[0]) / cases[0].width;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        const Bounds b = ink(c.width);
        EXPECT_NEAR(double(b[2] - b[0]) / c.width, perUnit, perUnit * 0.06);
        EXPECT_NEAR(b[3] - b[1], naturalHeight, 1);
    }
    // The face's own width lies between a condensed and an expanded one.
    EXPECT_LT(narrow[2] - narrow[0], natural[2] - natural[0]);
    EXPECT_GT(ink(40)[2] - ink(40)[0], natural[2] - natural[0]);
}

// Underline and strike-out are bars from the character height: 1/14 of it thick, the underline
// 1/10 below the baseline, the strike-out 3/10 above, whatever a device unit is in output pixels.
// Each picture is 200 x 100 output pixels with a 40-pixel font standing on y = 60; the bars are
// the rows where the decorated run has ink across the run and the plain one has not.
TEST_F(RenderTest, UnderlineAndStrikeOutFollowTheCharacterHeight)
{
    struct Case {
        const char *name;
        bool underline;
        double middle; // output row of the bar's middle
    } cases[] = {
        {"underline", true, 60 + 4},
        {"strike-out", false, 60 - 12},
    };
    for (const int unitsPerPixel : {1, 10, 50}) {
        // Each case is checked on its own, so that a case that fails stops only itself.
        const auto check = [&](const Case &c) {
            const auto picture = [&](bool decorated) {
                Metafile m = canvas(200 * unitsPerPixel, 100 * unitsPerPixel);
                m.font(-40 * unitsPerPixel, 0, 0, 400, "Arial", 0, 0, 0, decorated && c.underline,
                       decorated && !c.underline)
                    .select(0);
                m.record(fn::SETTEXTALIGN, {0x0018});
                m.record(fn::TEXTOUT,
                         textOutParams(20 * unitsPerPixel, 60 * unitsPerPixel, "HHHH"));
                return draw(m, 1.0 / unitsPerPixel);
            };
            const Pixels plain = picture(false), decorated = picture(true);
            const Bounds ink = plain.bounds(dark);
            ASSERT_NE(ink[0], -1) << "no text drawn";
            std::vector<int> rows;
            for (int y = 0; y < 100; ++y) {
                int bar = 0;
                for (int x = ink[0]; x <= ink[2]; ++x)
                    bar += dark(decorated.at(x, y)) && !dark(plain.at(x, y));
                if (bar > (ink[2] - ink[0]) / 4)
                    rows.push_back(y);
            }
            ASSERT_FALSE(rows.empty()) << "no bar";
            EXPECT_LE(rows.size(), 4u); // 40 / 14 is about 3 pixels
            EXPECT_EQ(rows.back() - rows.front() + 1, int(rows.size())); // one bar
            EXPECT_NEAR((rows.front() + rows.back() + 1) / 2.0, c.middle, 1.5);
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(unitsPerPixel) +
                         " units to the pixel");
            check(c);
        }
    }
}

// The clip of a clipped record (box 10,10 - 60,60, text from (10, 10)) holds for its later runs,
// cut at a gap in its advances, but not for text of the next record that follows it at once.
TEST_F(RenderTest, TextClipEndsWithTheRunsOfItsRecord)
{
    const auto clippedRecord = [](const std::string &text, const std::vector<int> &advances) {
        Params ext;
        ext.s16(10).s16(10).s16(int(text.size())).u16(0x0004).s16(10).s16(10).s16(60).s16(60);
        for (char c : text)
            ext.u8(uint8_t(c));
        if (text.size() % 2)
            ext.u8(0);
        for (int advance : advances)
            ext.s16(advance);
        return ext;
    };
    struct Case {
        const char *name;
        Params ext;
        std::optional<Params> next; // a text record straight after it
        Bounds region;              // where ink is looked for
        bool inked;
    } cases[] = {
        // The average width is 12 units, a gap more than twice that: "H", then "HHH" from 40.
        {"a later run of the record is clipped",
         clippedRecord("HHHH", {30, 12, 12, 12}),
         std::nullopt,
         {62, 0, 199, 99},
         false},
        {"the next record on another line is not",
         clippedRecord("HHHHHH", {}),
         textOutParams(10, 70, "HH"),
         {0, 62, 199, 99},
         true},
        {"nor the next record further along the line",
         clippedRecord("HHHHHH", {}),
         textOutParams(120, 10, "HH"),
         {120, 0, 199, 99},
         true},
    };
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](const Case &c) {
        Metafile m = canvas(200, 100);
        m.font(-20, 0, 0, 400, "Arial").select(0);
        m.record(fn::EXTTEXTOUT, c.ext);
        if (c.next)
            m.record(fn::TEXTOUT, *c.next);
        const Pixels pixels = draw(m);
        ASSERT_NE(pixels.bounds(dark)[0], -1) << "no text drawn";
        int ink = 0;
        for (int y = c.region[1]; y <= c.region[3]; ++y)
            for (int x = c.region[0]; x <= c.region[2]; ++x)
                ink += dark(pixels.at(x, y));
        if (c.inked)
            EXPECT_GT(ink, 20);
        else
            EXPECT_EQ(ink, 0);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// Box 10,10 - 90,90, start on the right (90, 50), end at the top (50, 10): counter-clockwise
// as the picture is seen, the arc is the upper-right quarter.
TEST_F(RenderTest, ArcsRunCounterClockwiseFromStartToEnd)
{
    struct Case {
        const char *name;
        uint16_t function;
        int top, bottom; // of the box; 10, 90 is a circle
        std::vector<std::array<int, 2>> inked, blank;
    } cases[] = {
        {"arc", fn::ARC, 10, 90, {{78, 22}}, {{22, 22}, {22, 78}, {78, 78}}},
        {"pie", fn::PIE, 10, 90, {{65, 35}, {55, 15}, {85, 45}}, {{35, 35}, {35, 65}, {65, 65}}},
        {"chord", fn::CHORD, 10, 90, {{75, 28}}, {{65, 35}, {35, 65}, {35, 35}}},
        {"elliptic pie", fn::PIE, 20, 80, {{65, 40}}, {{35, 40}, {35, 60}, {65, 60}}},
        {"elliptic arc", fn::ARC, 20, 80, {{78, 29}}, {{22, 29}, {22, 71}, {78, 71}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m = canvas(100, 100);
        m.pen(0, 3, 0, 0, 0).select(0).brush(BS_SOLID, 0, 0, 0).select(1);
        m.record(c.function, {c.top, 50, 50, 90, c.bottom, 90, c.top, 10});
        const Pixels pixels = draw(m);
        for (const auto &[x, y] : c.inked)
            EXPECT_TRUE(dark(pixels.at(x, y))) << x << "," << y;
        for (const auto &[x, y] : c.blank)
            EXPECT_EQ(pixels.at(x, y), kWhite) << x << "," << y;
    }
}

// A 2 x 2 bitmap stretched over 20,10 - 60,30: each pixel covers one quarter.
TEST_F(RenderTest, ImageLandsOnItsCornersTopRowUp)
{
    const uint32_t topLeft = kBlue, topRight = kWhite, bottomLeft = kRed, bottomRight = kGreen;
    Dib bottomUp, topDown, palette, bilevel;
    bottomUp.bitCount = topDown.bitCount = 24;
    bottomUp.width = bottomUp.height = topDown.width = 2;
    topDown.height = -2;
    // Stored blue, green, red; bottom-up bitmaps store the bottom row first.
    bottomUp.pixels = paddedRows({{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}});
    topDown.pixels = paddedRows({{255, 0, 0, 255, 255, 255}, {0, 0, 255, 0, 255, 0}});
    palette.bitCount = 4;
    palette.width = palette.height = 2;
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    palette.colorsUsed = 4;
    palette.pixels = paddedRows({{0x01}, {0x23}});
    bilevel.width = bilevel.height = 2;
    bilevel.palette = {{255, 0, 0}, {0, 0, 255}};
    bilevel.pixels = paddedRows({{0x40}, {0x80}}); // bottom: red, blue; top: blue, red
    struct Case {
        const char *name;
        Dib dib;
        std::array<uint32_t, 4> quarters; // top left, top right, bottom left, bottom right
    } cases[] = {
        {"24 bits, bottom-up", bottomUp, {topLeft, topRight, bottomLeft, bottomRight}},
        {"24 bits, top-down", topDown, {topLeft, topRight, bottomLeft, bottomRight}},
        {"4-bit palette", palette, {topLeft, topRight, bottomLeft, bottomRight}},
        {"1 bit", bilevel, {kBlue, kRed, kRed, kBlue}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m = canvas(100, 50);
        m.stretchDib(dibBytes(c.dib), {20, 10, 40, 20});
        const Pixels pixels = draw(m);
        EXPECT_EQ(pixels.at(21, 11), c.quarters[0]);
        EXPECT_EQ(pixels.at(58, 11), c.quarters[1]);
        EXPECT_EQ(pixels.at(21, 28), c.quarters[2]);
        EXPECT_EQ(pixels.at(58, 28), c.quarters[3]);
        EXPECT_EQ(pixels.at(19, 20), kWhite);
        EXPECT_EQ(pixels.at(60, 20), kWhite);
        EXPECT_EQ(pixels.at(40, 9), kWhite);
        EXPECT_EQ(pixels.at(40, 30), kWhite);
    }
}

// Set bits take the second colour, clear bits the first, rows from the top of the picture,
// repeated.
TEST_F(RenderTest, PatternBrushRepeatsItsBitmapInItsColours)
{
    Metafile m = canvas(32, 32);
    halvesBrush(m).rectangle(0, 0, 32, 32);
    const Pixels pixels = draw(m);
    for (int y : {0, 3, 8, 11, 24})
        EXPECT_EQ(pixels.at(5, y), kBlue) << y;
    for (int y : {4, 7, 12, 31})
        EXPECT_EQ(pixels.at(5, y), kRed) << y;
}

TEST_F(RenderTest, RegionsCoverTheirSpans)
{
    Metafile filled = canvas(100, 50);
    filled.pen(PS_NULL, 0, 0, 0, 0).select(0).record(fn::CREATEREGION, twoBandRegion());
    filled.brush(BS_SOLID, 255, 0, 0).record(fn::FILLREGION, {1, 2});
    const Pixels fill = draw(filled);
    EXPECT_EQ(fill.boundsOf(kRed), (Bounds{10, 5, 89, 44}));
    EXPECT_EQ(fill.at(20, 35), kWhite);
    EXPECT_EQ(fill.at(50, 35), kRed);

    Metafile inverted = canvas(100, 50);
    inverted.pen(PS_NULL, 0, 0, 0, 0).select(0).brush(BS_SOLID, 0, 0, 0).select(1);
    inverted.rectangle(0, 0, 100, 50).record(fn::CREATEREGION, twoBandRegion());
    inverted.record(fn::INVERTREGION, {2});
    const Pixels invert = draw(inverted);
    EXPECT_EQ(invert.boundsOf(kWhite), (Bounds{10, 5, 89, 44}));
    EXPECT_EQ(invert.at(20, 35), kBlack);
}

// A red rectangle over white under each ROP2 mode.
TEST_F(RenderTest, RasterOperationsMixWithWhatIsBelow)
{
    struct Case {
        int mode;
        uint32_t over;
    } cases[] = {
        {13, kRed},   // R2_COPYPEN
        {4, kCyan},   // R2_NOTCOPYPEN
        {7, kCyan},   // R2_XORPEN
        {9, kRed},    // R2_MASKPEN
        {15, kWhite}, // R2_MERGEPEN
        {11, kWhite}, // R2_NOP: nothing is drawn
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        Metafile m = canvas(40, 40);
        m.record(fn::SETROP2, {c.mode});
        redFill(m).rectangle(10, 10, 30, 30);
        EXPECT_EQ(draw(m).at(20, 20), c.over);
    }
}

TEST(TextToUtf8, ConvertsByCharacterSetAndSymbolFont)
{
    struct Case {
        std::string bytes;
        uint32_t textCharset, fontCharset;
        const char *face;
        std::string utf8;
    } cases[] = {
        {"Caf\xe9", 7, 1, "Arial", "Café"},
        {"\xcf\xf0\xe8", 6, 0, "Arial", "При"},          // CP1251
        {"\x82\xa0\x82\xa2", 1, 0, "MS Mincho", "あい"}, // CP932
        {"\xc4\xe3", 2, 0, "SimSun", "你"},              // CP936
        {"\xe1\xe2\xe3", 8, 0, "Arial", "αβγ"},          // CP1253
        {"\xe0", 10, 0, "Arial", "א"},                   // CP1255
        {"abg p\xa5", 7, 3, "Symbol", "αβγ π∞"},
        {"S\xe5\xf2\xd6\xb9\xa3", 7, 3, "Symbol", "Σ∑∫√≠≤"},
        {"J\xfc", 7, 3, "Wingdings", "☺✔"},
        // Symbol by its name, whatever its charset: the bracket and integral pieces too.
        {"S\xe5\xe2\xf1", 7, 0, "Symbol", "Σ∑®〉"},
        {"\xe6\xe7\xe8\xf3\xf4\xf5\xfe", 7, 1, "Symbol", "⎛⎜⎝⌠⎮⌡⎭"},
        {"J\xfc", 7, 0, "Wingdings", "J\xc3\xbc"},       // Wingdings only with the symbol set
        {"ab", 7, 3, "Marlett", "ab"},                   // other symbol fonts: as stored
        {"\x82\xa0\x82", 1, 0, "MS Mincho", "‚\u00a0‚"}, // cut inside a character: CP1252
        {"\x81\xe9", 7, 0, "Arial", "\xc2\x81\xc3\xa9"}, // not in CP1252: Latin-1
    };
    for (const Case &c : cases)
        EXPECT_EQ(wmfcli::textToUtf8(c.bytes, c.textCharset, c.fontCharset, c.face), c.utf8)
            << c.bytes;
}

// A character's advance is its byte's, or in a double-byte code page the sum of its two bytes';
// a glyph table takes one byte a character whatever the run's code page.
TEST(CharacterAdvances, SumTheBytesOfEachCharacter)
{
    struct Case {
        std::string bytes;
        uint32_t textCharset;
        const char *face;
        std::vector<int32_t> sums;
    } cases[] = {
        {"abc", 7, "Arial", {10, 12, 7}},
        {"\x82\xa0\x61\x82\xa2", 1, "MS Mincho", {22, 7, 41}}, // CP932
        {"\xe0\x40\x61\x9f\x40", 1, "MS Mincho", {22, 7, 41}}, // CP932's upper leads
        {"\xa4\xa4\x61\xfe\xa1", 2, "SimSun", {22, 7, 41}},    // CP936
        {"\xa4\xa4\x61\xa4", 3, "MingLiU", {22, 7, 20}},       // cut inside: its own
        {"\xe0\x40\x61\x9f\x40", 7, "Arial", {10, 12, 7, 20, 21}},
        {"\x82\xa0\x61\x82\xa2", 1, "Symbol", {10, 12, 7, 20, 21}},
    };
    const int16_t advances[] = {10, 12, 7, 20, 21};
    for (const Case &c : cases)
        EXPECT_EQ(wmfcli::characterAdvances(c.bytes, advances, c.textCharset, 0, c.face), c.sums)
            << c.bytes;
}

// The installed font that Pango draws a face with: the face's stand-ins where the face itself is
// not installed, before any substitute fontconfig has of its own.
TEST(FontFamilies, CommonFacesResolveToTheirStandIns)
{
    const struct Case {
        const char *face;
        const char *family;
    } cases[] = {
        {"Arial", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Times", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Courier", "Liberation Mono"},
        {"Arial Narrow", "Liberation Sans Narrow"},
        {"Calibri", "Carlito"},
        {"Cambria", "Caladea"},
        {"Symbol", "Liberation Serif"},
        {"Wingdings", "Symbola"},
        {"DejaVu Serif", "DejaVu Serif"}, // installed faces are themselves
    };
    PangoFontMap *map = pango_cairo_font_map_get_default();
    PangoContext *context = pango_font_map_create_context(map);
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](const Case &c) {
        FontDesc desc{};
        snprintf(desc.faceName, sizeof desc.faceName, "%s", c.face);
        PangoFontDescription *wanted = pango_font_description_new();
        pango_font_description_set_family(wanted, wmfcli::fontFamilies(desc).c_str());
        pango_font_description_set_absolute_size(wanted, 20 * PANGO_SCALE);
        PangoFont *font = pango_font_map_load_font(map, context, wanted);
        ASSERT_NE(font, nullptr);
        PangoFontDescription *got = pango_font_describe(font);
        EXPECT_STREQ(pango_font_description_get_family(got), c.family);
        pango_font_description_free(got);
        g_object_unref(font);
        pango_font_description_free(wanted);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.face);
        check(c);
    }
    g_object_unref(context);
}

// Files written by renderFile, in a scratch folder of their own.
class RenderFileTest : public ScratchFolderTest {
protected:
    // Every file in the folder.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        const std::string command = "ls -A '" + dir_ + "'";
        FILE *list = popen(command.c_str(), "r");
        char line[512];
        while (list && fgets(line, sizeof line, list))
            names.emplace_back(line, strcspn(line, "\n"));
        if (list)
            pclose(list);
        return names;
    }
};

Pixels readPng(const std::string &file)
{
    cairo_surface_t *surface = cairo_image_surface_create_from_png(file.c_str());
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS) << file;
    // Flattened onto white, as a viewer shows it.
    cairo_surface_t *flat = cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                                       cairo_image_surface_get_width(surface),
                                                       cairo_image_surface_get_height(surface));
    cairo_t *cr = cairo_create(flat);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return Pixels(flat);
}

// Every small picture whose SVG is held to its PNG, and how far rsvg's drawing of it may stray
// from the PNG: on average per channel, and in the share of channels off by more than 96. Glyph
// edges differ where rsvg hints outlines and places underlines by the font's metrics, so text
// alone takes more. What each SVG says is checked in svg_test.
struct SvgFixture {
    const char *name;
    Bytes (*picture)();
    double meanLimit = 2.0, farLimit = 0.005;
};

const SvgFixture kSvgFixtures[] = {
    {"shapes, hatch and text", smallPicture},
    {"pattern brush", patternPicture},
    {"images", imagePicture},
    {"clip", clipPicture},
    {"raster operations", rasterOpPicture},
    {"escapement and decorations", escapementPicture, 5.0, 0.02},
    {"clipped text record", clippedTextPicture, 4.0, 0.02},
};

// Why a comparison through the tools cannot run here, or empty when it can: the first tool
// missing from the PATH. Nothing else of the SVG needs them, and svg_test checks it everywhere.
std::string missingTool(std::initializer_list<const char *> tools)
{
    for (const char *tool : tools)
        if (system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) != 0)
            return std::string(tool) +
                   " is not installed; the SVG's structural checks ran in svg_test without it";
    return "";
}

// How far rsvg's drawing of an SVG is from the PNG of the same picture, drawn at the PNG's
// size (a page in millimetres is a hair off whole pixels, and rsvg makes its image a pixel
// larger for that): the mean difference of a colour sample, 0 to 255, and the share of
// samples more than 96 apart.
struct SvgDifference {
    double mean = 1e9, far = 1;
};

SvgDifference svgAgainstPng(const std::string &pngFile, const std::string &svgFile)
{
    const Pixels png = readPng(pngFile);
    const std::string drawn = svgFile + ".png";
    const std::string convert = "rsvg-convert -w " + std::to_string(png.width()) + " -h " +
                                std::to_string(png.height()) + " -o '" + drawn + "' '" + svgFile +
                                "'";
    if (system(convert.c_str()) != 0) {
        ADD_FAILURE() << "rsvg-convert could not draw " << svgFile;
        return {};
    }
    const Pixels svg = readPng(drawn);
    if (svg.width() != png.width() || svg.height() != png.height()) {
        ADD_FAILURE() << "rsvg drew " << svgFile << " at another size";
        return {};
    }
    long total = 0, far = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            for (int shift : {0, 8, 16}) {
                const int d = std::abs(int(png.at(x, y) >> shift & 0xFF) -
                                       int(svg.at(x, y) >> shift & 0xFF));
                total += d;
                far += d > 96;
            }
    const double samples = 3.0 * png.width() * png.height();
    return {double(total) / samples, double(far) / samples};
}

// The SVG of each picture and sample is close to its PNG as rsvg draws it at the PNG's size: the
// same geometry, colours, hatches, patterns, images, clips, raster operations and text. The
// samples' images are larger than the pictures', with more of the edges between their pixels
// that rsvg smooths.
TEST_F(RenderFileTest, SvgShowsWhatThePngShows)
{
    if (const std::string why = missingTool({"rsvg-convert"}); !why.empty())
        GTEST_SKIP() << why;
    struct Case {
        std::string name, input;
        double meanLimit, farLimit;
    };
    std::vector<Case> cases;
    for (const SvgFixture &fixture : kSvgFixtures)
        cases.push_back({fixture.name, write(std::string(fixture.name) + ".wmf", fixture.picture()),
                         fixture.meanLimit, fixture.farLimit});
    for (const char *sample : {"shapes.wmf", "shapes-placeable.wmf", "shapes.eps", "bitmap.wmf",
                               "pattern-region-clip.wmf", "text.wmf"})
        cases.push_back({sample, std::string(WMFSRC_SAMPLES_DIR) + "/" + sample, 2.0, 0.01});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *name : {"picture.png", "picture.svg"}) {
            wmfcli::ImageFormat format;
            ASSERT_TRUE(wmfcli::formatFromPath(name, format));
            const wmfcli::RenderOutcome outcome = wmfcli::renderFile(c.input, path(name), format,
                                                                     {});
            ASSERT_TRUE(outcome.written) << outcome.error;
            EXPECT_TRUE(outcome.pull.ended);
        }
        const SvgDifference d = svgAgainstPng(path("picture.png"), path("picture.svg"));
        EXPECT_LT(d.mean, c.meanLimit);
        EXPECT_LT(d.far, c.farLimit);
    }
}

// GDI lays a pattern brush out in device pixels, one bitmap pixel to an output pixel, however
// many units a pixel is: at 12.5 units to a pixel, a brush of four-pixel squares shows them in
// the PNG and as rsvg draws the SVG, anchored at the picture's top-left corner.
TEST_F(RenderFileTest, PatternBrushesTileInOutputPixels)
{
    if (const std::string why = missingTool({"rsvg-convert"}); !why.empty())
        GTEST_SKIP() << why;
    Dib dib;
    dib.width = dib.height = 8;
    dib.palette = {{0, 0, 0}, {255, 255, 255}};
    for (int row = 0; row < 8; ++row)
        dib.pixels.insert(dib.pixels.end(), {uint8_t(row < 4 ? 0xF0 : 0x0F), 0, 0, 0});
    Metafile m;
    m.setWindowOrg(0, 0).setWindowExt(1250, 1000);
    m.patternBrush(dibBytes(dib)).select(0).pen(PS_NULL, 0, 0, 0, 0).select(1);
    m.rectangle(-100, -100, 1400, 1100).eof();
    const std::string input = write("pattern.wmf", m.placeable({0, 0, 1250, 1000, 1200}));
    for (const char *name : {"pattern.png", "pattern.svg"}) {
        wmfcli::ImageFormat format;
        ASSERT_TRUE(wmfcli::formatFromPath(name, format));
        ASSERT_TRUE(wmfcli::renderFile(input, path(name), format, {}).written);
    }
    ASSERT_EQ(system(("rsvg-convert -w 100 -h 80 -o '" + path("svg.png") + "' '" +
                      path("pattern.svg") + "'")
                         .c_str()),
              0);
    for (const char *drawn : {"pattern.png", "svg.png"}) {
        SCOPED_TRACE(drawn);
        const Pixels pixels = readPng(path(drawn));
        ASSERT_EQ(pixels.width(), 100);
        ASSERT_EQ(pixels.height(), 80);
        int wrong = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x)
                wrong += (pixels.at(x, y) == 0) != ((x % 8 < 4) == (y % 8 < 4));
        EXPECT_LE(wrong, 80) << "of 8000 pixels";
    }
}

// Every metafile of a folder of real files (WMFSRC_REAL_FILES; they are not part of the
// repository): where the PNG is written the SVG is too, it parses, rsvg draws it close to the
// PNG, and it has text elements exactly where the picture has text.
TEST_F(RenderFileTest, RealMetafilesMakeSvgsThatParseAndShowWhatThePngShows)
{
    const char *root = getenv("WMFSRC_REAL_FILES");
    if (!root || !*root)
        GTEST_SKIP() << "WMFSRC_REAL_FILES is not set: it names the folder of real metafiles";
    if (const std::string why = missingTool({"rsvg-convert", "xmllint"}); !why.empty())
        GTEST_SKIP() << why;
    std::vector<std::string> inputs;
    FILE *list = popen(
        ("find '" + std::string(root) + "' -name '*.wmf' 2>/dev/null | sort").c_str(), "r");
    char line[4096];
    while (list && fgets(line, sizeof line, list))
        inputs.emplace_back(line, strcspn(line, "\n"));
    if (list)
        pclose(list);
    if (inputs.empty())
        GTEST_SKIP() << "no metafiles under " << root << " (WMFSRC_REAL_FILES)";
    // At 96 to the inch, where an output pixel of the PNG is the SVG's 1/96 inch, in which its
    // hatches and hairlines are measured.
    const wmfcli::RenderOptions options;
    for (const std::string &input : inputs) {
        SCOPED_TRACE(input);
        const wmfcli::RenderOutcome png = wmfcli::renderFile(input, path("real.png"),
                                                             wmfcli::ImageFormat::Png, options);
        const wmfcli::RenderOutcome svg = wmfcli::renderFile(input, path("real.svg"),
                                                             wmfcli::ImageFormat::Svg, options);
        // A picture too large for the PNG's budget still makes an SVG, which holds no pixels.
        const bool overBudget = !png.written && png.error.find("budget") != std::string::npos;
        if (!overBudget) {
            ASSERT_EQ(svg.written, png.written) << png.error << svg.error;
        }
        if (!png.written)
            continue;
        EXPECT_EQ(system(("xmllint --noout '" + path("real.svg") + "'").c_str()), 0);
        const SvgDifference d = svgAgainstPng(path("real.png"), path("real.svg"));
        // Text is hinted by each renderer its own way, and underlines follow the viewer's metrics.
        EXPECT_LT(d.mean, 8.0);
        EXPECT_LT(d.far, 0.04);
        bool hasText = false;
        {
            wmfcli::Source source(input);
            ASSERT_TRUE(source.ok());
            HostServices *services = source.services();
            wmfcli::pullObjects(source.get(), services, false, [&](GraphicObject *object) {
                hasText = hasText || wmfhost::objectType(object) == GO_TEXT;
                services->freeObject(services, object);
            });
        }
        std::ifstream file(path("real.svg"));
        const std::string text((std::istreambuf_iterator<char>(file)), {});
        EXPECT_EQ(text.find("<text") != std::string::npos, hasText);
        if (getenv("WMFSRC_SHOW_DIFFERENCES"))
            printf("%.3f %.5f %s\n", d.mean, d.far, input.c_str());
    }
}

std::string readFile(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t bigEndian32(const std::string &bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
        value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

// A PNG's size from its IHDR chunk and its pixels per metre from pHYs (0 without one).
struct PngHeader {
    uint32_t width = 0, height = 0, perMetreX = 0, perMetreY = 0;
    bool operator==(const PngHeader &) const = default;
};

PngHeader pngHeader(const std::string &file)
{
    const std::string bytes = readFile(file);
    PngHeader header;
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint32_t length = bigEndian32(bytes, at);
        const std::string type = bytes.substr(at + 4, 4);
        if (type == "IHDR") {
            header.width = bigEndian32(bytes, at + 8);
            header.height = bigEndian32(bytes, at + 12);
        } else if (type == "pHYs" && uint8_t(bytes[at + 16]) == 1) {
            header.perMetreX = bigEndian32(bytes, at + 8);
            header.perMetreY = bigEndian32(bytes, at + 12);
        }
        at += 12 + size_t(length);
    }
    return header;
}

// A picture of 400 x 300 device units that says it is 2 x 1.5 inches, or, with a box of
// 40 x 30 at 32767 to the inch, a size that cannot be right for its units.
Bytes placeablePicture(int16_t unitsPerInch, int16_t right, int16_t bottom)
{
    Metafile m = canvas(right, bottom);
    redFill(m).rectangle(0, 0, right / 2, bottom / 2);
    m.eof();
    return m.placeable({0, 0, right, bottom, unitsPerInch});
}

// The budget holds the page and its bitmaps together: a 400 x 400 image (480,000 bytes of rows
// and 640,000 of surface) over a 100 x 100 page (40,000 bytes) is drawn within 2 MiB and left
// out within 1 MiB, where the page alone still fits, with a warning that names it.
TEST_F(RenderFileTest, BitmapsBeyondTheBudgetAreLeftOut)
{
    Dib red;
    red.bitCount = 24;
    red.width = red.height = 400;
    red.pixels.assign(400 * 400 * 3, 0);
    for (size_t i = 2; i < red.pixels.size(); i += 3)
        red.pixels[i] = 255;
    Metafile m = canvas(100, 100);
    m.stretchDib(dibBytes(red), {0, 0, 100, 100});
    m.eof();
    const std::string input = write("image.wmf", m.bare());
    struct Case {
        uint64_t budget;
        uint32_t middle;
        const char *warning; // its start, or null for none
    } cases[] = {{2u << 20, kRed, nullptr},
                 {1u << 20, kWhite,
                  "object 1, an image of 400 x 400 pixels, is left out: it needs 1.1 MiB, and the "
                  "1 MiB budget has "}};
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](const Case &c) {
        wmfcli::RenderOptions options;
        options.maxMemory = c.budget;
        const wmfcli::RenderOutcome outcome = wmfcli::renderFile(input, path("image.png"),
                                                                 wmfcli::ImageFormat::Png, options);
        ASSERT_TRUE(outcome.written) << outcome.error;
        const Pixels pixels = readPng(path("image.png"));
        ASSERT_EQ(pixels.width(), 100);
        EXPECT_EQ(pixels.at(50, 50), c.middle);
        const std::vector<std::string> &warnings = outcome.pull.warnings;
        ASSERT_EQ(warnings.size(), c.warning ? 1u : 0u);
        if (c.warning) {
            EXPECT_EQ(warnings[0].rfind(c.warning, 0), 0u) << warnings[0];
        }
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.budget);
        check(c);
    }
}

// A PDF's page, which Cairo keeps whole until it is written, counts against the budget: 5,000
// rectangles take some 10 MiB of it, so within 4 MiB the PDF is refused, and nothing is written,
// while the SVG, written as the objects come, fits.
TEST_F(RenderFileTest, APdfWhosePageOutgrowsTheBudgetIsRefused)
{
    Metafile m = canvas(100, 100);
    for (int i = 0; i < 5000; ++i)
        m.rectangle(i % 90, 0, i % 90 + 10, 10);
    m.eof();
    const std::string input = write("many.wmf", m.bare());
    wmfcli::RenderOptions options;
    options.maxMemory = 4u << 20;
    const auto pdf = wmfcli::renderFile(input, path("many.pdf"), wmfcli::ImageFormat::Pdf, options);
    EXPECT_FALSE(pdf.written);
    const std::string start = input +
                              ": the page of a PDF needs more than the 4 MiB budget, which held ";
    EXPECT_EQ(pdf.error.rfind(start, 0), 0u) << pdf.error;
    EXPECT_NE(pdf.error.find(" of its drawings as Cairo keeps them until the page is written; "
                             "write an SVG, or raise --max-memory"),
              std::string::npos)
        << pdf.error;
    EXPECT_TRUE(files() == (std::vector<std::string>{"many.wmf"}));
    EXPECT_TRUE(
        wmfcli::renderFile(input, path("many.svg"), wmfcli::ImageFormat::Svg, options).written);
    options.maxMemory = 64u << 20;
    EXPECT_TRUE(
        wmfcli::renderFile(input, path("many.pdf"), wmfcli::ImageFormat::Pdf, options).written);
}

// What the reader holds counts against the budget too: saved states that it keeps, each a copy
// of the drawing state, run into it while the picture is drawn; the records past it fail, what
// came before them is drawn, and the warnings say the budget refused them, in every format.
TEST_F(RenderFileTest, TheReadersMemoryCountsAgainstTheBudget)
{
    Metafile m = canvas(100, 100);
    m.brush(0, 255, 0, 0).select(0).rectangle(0, 0, 50, 50);
    for (int i = 0; i < 20000; ++i)
        m.record(fn::SAVEDC, {});
    m.rectangle(50, 50, 100, 100).eof();
    const std::string input = write("saved.wmf", m.bare());
    const std::pair<wmfcli::ImageFormat, const char *> formats[] = {
        {wmfcli::ImageFormat::Png, "saved.png"},
        {wmfcli::ImageFormat::Svg, "saved.svg"},
        {wmfcli::ImageFormat::Pdf, "saved.pdf"}};
    for (const auto &[format, name] : formats) {
        SCOPED_TRACE(name);
        wmfcli::RenderOptions options;
        options.maxMemory = 2u << 20;
        const auto outcome = wmfcli::renderFile(input, path(name), format, options);
        ASSERT_TRUE(outcome.written) << outcome.error;
        EXPECT_GE(outcome.pull.objects, 2u);
        EXPECT_GT(outcome.pull.failures, 0u);
        const std::vector<std::string> &warnings = outcome.pull.warnings;
        ASSERT_EQ(warnings.size(), 2u);
        EXPECT_EQ(warnings[1].rfind("the 2 MiB budget refused the reader ", 0), 0u) << warnings[1];
        options.maxMemory = 64u << 20;
        const auto roomy = wmfcli::renderFile(input, path(name), format, options);
        EXPECT_EQ(roomy.pull.failures, 0u);
        EXPECT_TRUE(roomy.pull.warnings.empty());
    }
}

TEST_F(RenderFileTest, PngSizeAndResolutionFollowTheInchesAndTheOptions)
{
    const std::string twoInches = write("two.wmf", placeablePicture(200, 400, 300));
    const std::string unusable = write("unusable.wmf", placeablePicture(32767, 40, 30));
    const std::string bare = write("bare.wmf", smallPicture());
    auto options = [](double dpi, int32_t width, int32_t height) {
        wmfcli::RenderOptions o;
        o.dpi = dpi;
        o.width = width;
        o.height = height;
        return o;
    };
    struct Case {
        const char *what;
        std::string input;
        wmfcli::RenderOptions options;
        PngHeader png;
        bool warned;
    } cases[] = {
        {"default: the inches at 96 dpi", twoInches, {}, {192, 144, 3780, 3780}, false},
        {"--dpi 300", twoInches, options(300, 0, 0), {600, 450, 11811, 11811}, false},
        {"--width 1000", twoInches, options(96, 1000, 0), {1000, 750, 19685, 19685}, false},
        {"--height 300", twoInches, options(96, 0, 300), {400, 300, 7874, 7874}, false},
        {"a box the height holds",
         twoInches,
         options(96, 1000, 300),
         {400, 300, 7874, 7874},
         false},
        {"a box the width holds", twoInches, options(96, 100, 300), {100, 75, 1969, 1969}, false},
        {"bare: its units at 96 dpi", bare, {}, {160, 100, 3780, 3780}, false},
        {"unusable inches: its units", unusable, {}, {40, 30, 3780, 3780}, true},
    };
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](const Case &c) {
        const auto outcome = wmfcli::renderFile(c.input, path("out.png"), wmfcli::ImageFormat::Png,
                                                c.options);
        ASSERT_TRUE(outcome.written) << outcome.error;
        EXPECT_EQ(pngHeader(path("out.png")), c.png);
        EXPECT_EQ(outcome.sizeWarnings.size(), c.warned ? 1u : 0u);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        check(c);
    }
    // The picture fills its output: the red quarter ends halfway across and down.
    wmfcli::renderFile(twoInches, path("out.png"), wmfcli::ImageFormat::Png, options(96, 0, 0));
    EXPECT_EQ(readPng(path("out.png")).boundsOf(kRed), (Bounds{0, 0, 95, 71}));
}

TEST_F(RenderFileTest, SvgAndPdfAreThePhysicalSizeAtAnyResolution)
{
    const std::string input = write("two.wmf", placeablePicture(200, 400, 300));
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](double dpi) {
        wmfcli::RenderOptions options;
        options.dpi = dpi;
        ASSERT_TRUE(
            wmfcli::renderFile(input, path("out.svg"), wmfcli::ImageFormat::Svg, options).written);
        ASSERT_TRUE(
            wmfcli::renderFile(input, path("out.pdf"), wmfcli::ImageFormat::Pdf, options).written);
        const std::string svg = readFile(path("out.svg"));
        EXPECT_NE(svg.find(R"(width="50.8mm" height="38.1mm" viewBox="0 0 400 300")"),
                  std::string::npos)
            << svg.substr(0, 300);
        EXPECT_NE(readFile(path("out.pdf")).find("/MediaBox [ 0 0 144 108 ]"), std::string::npos);
    };
    for (const double dpi : {96.0, 300.0}) {
        SCOPED_TRACE(dpi);
        check(dpi);
    }
}

// A picture whose image would pass the budget is, strict, refused with a resolution and a width
// that fit, and each of those then renders within it; otherwise it is drawn at the largest size
// that leaves room to draw, with a warning that names it.
TEST_F(RenderFileTest, APngAboveTheMemoryBudgetIsDrawnSmallerOrRefusedWithWhatFits)
{
    const std::string input = write("big.wmf", placeablePicture(2, 400, 300)); // 200 x 150 in
    wmfcli::RenderOptions options;
    options.maxMemory = uint64_t(1) << 20;
    options.strict = true;
    const auto refused = wmfcli::renderFile(input, path("out.png"), wmfcli::ImageFormat::Png,
                                            options);
    EXPECT_FALSE(refused.written);
    // The reader holds some of the budget already: the offers fit beside it.
    EXPECT_EQ(refused.error, input + ": 19200 x 14400 pixels need 1.0 GiB, more than the 1 MiB "
                                     "budget; try --dpi 2 or --width 561");
    EXPECT_TRUE(files() == (std::vector<std::string>{"big.wmf"}));
    for (const auto &[dpi, width] : {std::pair{2.0, 0}, std::pair{96.0, 561}}) {
        options.dpi = dpi;
        options.width = width;
        const auto outcome = wmfcli::renderFile(input, path("out.png"), wmfcli::ImageFormat::Png,
                                                options);
        EXPECT_TRUE(outcome.written) << outcome.error;
    }
    EXPECT_EQ(pngHeader(path("out.png")).width, 561u);
    // Not strict, the page is drawn at the largest size that leaves room to draw, and says so.
    options = {};
    options.maxMemory = uint64_t(1) << 20;
    const auto smaller = wmfcli::renderFile(input, path("smaller.png"), wmfcli::ImageFormat::Png,
                                            options);
    ASSERT_TRUE(smaller.written) << smaller.error;
    EXPECT_TRUE(smaller.pull.ended);
    EXPECT_EQ(smaller.pull.failures, 0u);
    const PngHeader drawn = pngHeader(path("smaller.png"));
    EXPECT_GT(drawn.width, 400u);
    EXPECT_LT(drawn.width, 561u);
    ASSERT_EQ(smaller.sizeWarnings.size(), 1u);
    EXPECT_EQ(smaller.sizeWarnings[0].rfind("19200 x 14400 pixels need 1.0 GiB, more than the 1 "
                                            "MiB budget; drawn at " +
                                                std::to_string(drawn.width) + " x ",
                                            0),
              0u)
        << smaller.sizeWarnings[0];
    // Vector outputs take memory by their objects, not by their size.
    EXPECT_TRUE(
        wmfcli::renderFile(input, path("out.pdf"), wmfcli::ImageFormat::Pdf, options).written);
}

// A picture whose window extent is its frame; --bounds objects frames it by what it draws
// instead: here a red box with an ellipse to its right, the source rewound in between (every
// object is drawn, the picture ends).
TEST_F(RenderFileTest, BoundsByObjectsFramesTheDrawing)
{
    Metafile m;
    m.setWindowExt(1440, 1440);
    redFill(m).rectangle(100, 50, 300, 150);
    m.record(fn::ELLIPSE, {150, 400, 50, 300}); // bottom, right, top, left: 100 x 100
    m.eof();
    const std::string input = write("unframed.wmf", m.bare());
    wmfcli::RenderOptions options;
    auto outcome = wmfcli::renderFile(input, path("frame.png"), wmfcli::ImageFormat::Png, options);
    ASSERT_TRUE(outcome.written) << outcome.error;
    const PngHeader frame = pngHeader(path("frame.png"));
    options.boundsByObjects = true;
    outcome = wmfcli::renderFile(input, path("objects.png"), wmfcli::ImageFormat::Png, options);
    ASSERT_TRUE(outcome.written) << outcome.error;
    EXPECT_TRUE(outcome.pull.ended);
    EXPECT_EQ(outcome.pull.objects, 3u);
    const Pixels objects = readPng(path("objects.png"));
    ASSERT_EQ(objects.width(), 300);
    ASSERT_EQ(objects.height(), 100);
    EXPECT_GT(frame.width, 1000u);
    EXPECT_EQ(objects.ink(), (Bounds{0, 0, 299, 99}));
    EXPECT_EQ(objects.boundsOf(kRed), (Bounds{0, 0, 298, 99})); // the ellipse's edge is blended
    EXPECT_EQ(objects.at(100, 50), kRed);
    EXPECT_EQ(objects.at(201, 1), kWhite); // outside the ellipse, in its box's corner
}

// A bare picture that sets no window extent before it draws has no frame of its own: it is
// framed by its objects without being asked, also when an extent comes only after the first
// drawing record; one set before it frames the picture.
TEST_F(RenderFileTest, PictureWithoutAnExtentIsFramedByItsObjects)
{
    struct Case {
        const char *name;
        bool extentFirst, extentAfter;
        int width, height;
    } cases[] = {
        {"no extent", false, false, 200, 100},
        {"an extent after drawing", false, true, 200, 100},
        {"an extent first", true, false, 1440, 1440},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m;
        if (c.extentFirst)
            m.setWindowExt(1440, 1440);
        redFill(m).rectangle(100, 50, 300, 150);
        if (c.extentAfter)
            m.setWindowExt(1440, 1440);
        m.eof();
        const std::string input = write("picture.wmf", m.bare());
        EXPECT_EQ(wmfcli::Source(input).kind().unframed, !c.extentFirst);
        const auto outcome = wmfcli::renderFile(input, path("out.png"), wmfcli::ImageFormat::Png,
                                                wmfcli::RenderOptions{});
        ASSERT_TRUE(outcome.written) << outcome.error;
        const Pixels pixels = readPng(path("out.png"));
        EXPECT_EQ(pixels.width(), c.width);
        EXPECT_EQ(pixels.height(), c.height);
        if (!c.extentFirst) {
            EXPECT_EQ(pixels.boundsOf(kRed), (Bounds{0, 0, 199, 99}));
        }
    }
}

// The PNG draws a run with advances where they put its characters: the ink of four characters
// reaches three times the advance further for a wider advance, from the same left edge; an
// underline runs the sum of the advances, and a right-aligned run ends at its point by that sum.
// Compared with GDI's drawing of the same records, only these positions are meant to agree: GDI
// under Wine draws with other fonts.
TEST_F(RenderFileTest, TextInkEndsWhereTheAdvancesSay)
{
    const auto ink = [&](int align, int underline, int advance) {
        Metafile m = canvas(300, 80);
        m.font(-20, 0, 0, 400, "Arial", 0, 0, 0, uint8_t(underline)).select(0);
        m.record(fn::SETTEXTALIGN, {align});
        m.record(fn::EXTTEXTOUT, extTextOutParams(200, 20, "HHHH", std::vector<int>(4, advance)));
        m.eof();
        const std::string input = write("advances.wmf", m.bare());
        const auto outcome = wmfcli::renderFile(input, path("advances.png"),
                                                wmfcli::ImageFormat::Png, wmfcli::RenderOptions{});
        EXPECT_TRUE(outcome.written) << outcome.error;
        return readPng(path("advances.png")).bounds(dark);
    };
    const Bounds narrow = ink(0, 0, 6), wide = ink(0, 0, 22);
    ASSERT_NE(narrow[0], -1) << "no text drawn";
    EXPECT_NEAR(wide[0], narrow[0], 1);
    EXPECT_NEAR(wide[2] - narrow[2], 3 * (22 - 6), 1);
    const Bounds underlined = ink(0, 1, 22), right = ink(2, 1, 22);
    EXPECT_NEAR(underlined[0], 200, 1);
    EXPECT_NEAR(underlined[2], 200 + 4 * 22, 1);
    EXPECT_NEAR(right[0], 200 - 4 * 22, 1);
    EXPECT_NEAR(right[2], 200, 1);
}

// The PNG writer keeps Cairo's pixels, opaque or blended with transparency, and says its
// resolution; a failing sink fails the write.
TEST_F(RenderFileTest, PngWriterKeepsCairosPixels)
{
    struct Appender : wmfcli::ByteSink {
        std::string bytes;
        bool write(const uint8_t *data, size_t length) override
        {
            bytes.append(reinterpret_cast<const char *>(data), length);
            return true;
        }
        static cairo_status_t append(void *closure, const unsigned char *data, unsigned length)
        {
            static_cast<Appender *>(closure)->write(data, length);
            return CAIRO_STATUS_SUCCESS;
        }
    };
    struct Refuser : wmfcli::ByteSink {
        bool write(const uint8_t *, size_t) override { return false; }
    };
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](double alpha) {
        cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 61, 37);
        cairo_t *cr = cairo_create(surface);
        cairo_set_source_rgba(cr, 0.2, 0.7, 0.9, alpha);
        cairo_paint(cr);
        cairo_set_source_rgba(cr, 0.9, 0.1, 0.3, alpha * 0.7);
        cairo_arc(cr, 30, 18, 15, 0, 6.3);
        cairo_fill(cr);
        cairo_destroy(cr);
        Appender ours, cairos;
        Refuser refuser;
        ASSERT_EQ(wmfcli::writePng(surface, 300, ours), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(cairo_surface_write_to_png_stream(surface, Appender::append, &cairos),
                  CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(wmfcli::writePng(surface, 300, refuser), CAIRO_STATUS_WRITE_ERROR);
        cairo_surface_destroy(surface);
        std::ofstream(path("ours.png"), std::ios::binary) << ours.bytes;
        std::ofstream(path("cairos.png"), std::ios::binary) << cairos.bytes;
        EXPECT_EQ(pngHeader(path("ours.png")), (PngHeader{61, 37, 11811, 11811}));
        cairo_surface_t *a = cairo_image_surface_create_from_png(path("ours.png").c_str());
        cairo_surface_t *b = cairo_image_surface_create_from_png(path("cairos.png").c_str());
        ASSERT_EQ(cairo_surface_status(a), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(cairo_image_surface_get_format(a), cairo_image_surface_get_format(b));
        const int stride = cairo_image_surface_get_stride(a);
        EXPECT_EQ(memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                         size_t(stride) * 37),
                  0);
        cairo_surface_destroy(a);
        cairo_surface_destroy(b);
    };
    for (const double alpha : {1.0, 0.4}) {
        SCOPED_TRACE(alpha);
        check(alpha);
    }
}

// Refusals say why, in the form "<file>: <reason>", and leave nothing behind.
TEST_F(RenderFileTest, RefusesWithReasonAndLeavesNoFile)
{
    const std::string picture = write("picture.wmf", smallPicture());
    const std::string text = write("notes.txt",
                                   Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!',
                                         '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!'});
    struct Case {
        std::string input, output, error;
        bool opened;
    } cases[] = {
        {path("missing.wmf"), path("out.png"), path("missing.wmf") + ": ", false},
        {text, path("out.png"), text + ": not a Windows Metafile", false},
        {picture, picture, picture + ": is the input file", false},
        {picture, path("no/such/dir/out.png"), path("no/such/dir/out.png") + ": ", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output);
        const auto outcome = wmfcli::renderFile(c.input, c.output, wmfcli::ImageFormat::Png, {});
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(outcome.opened, c.opened);
        EXPECT_EQ(outcome.error.rfind(c.error, 0), 0u) << outcome.error;
    }
    EXPECT_EQ(files(), (std::vector<std::string>{"notes.txt", "picture.wmf"}));
    struct stat st;
    ASSERT_EQ(stat(picture.c_str(), &st), 0);
    EXPECT_EQ(size_t(st.st_size), smallPicture().size());
}

TEST(FormatFromPath, TakesTheExtensionInAnyCase)
{
    wmfcli::ImageFormat format;
    ASSERT_TRUE(wmfcli::formatFromPath("a/b.PNG", format));
    EXPECT_EQ(format, wmfcli::ImageFormat::Png);
    ASSERT_TRUE(wmfcli::formatFromPath("b.Svg", format));
    EXPECT_EQ(format, wmfcli::ImageFormat::Svg);
    ASSERT_TRUE(wmfcli::formatFromPath("x.y.pdf", format));
    EXPECT_EQ(format, wmfcli::ImageFormat::Pdf);
    for (const char *path : {"b.wmf", "png", "dir.png/file", "b."})
        EXPECT_FALSE(wmfcli::formatFromPath(path, format)) << path;
}

} // namespace
} // namespace wmftest
