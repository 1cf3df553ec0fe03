// The converter's PNG against what GDI itself draws for the same small metafiles: raster
// operations of pens and fills over a ramp of colours, the ternary operations of bitmap and
// pattern blits, the mask and image pairs that writers use for transparency, and the watermark's
// exclusive-or triple. GDI is the program named by WMFSRC_GDIPLAY (run as PROGRAM FILE W H
// OUT.png: a GDI under Wine), and the test is skipped without it. GDI draws without smoothing, so
// only the pixels inside a patch of one colour in GDI's picture are compared. And what GDI does
// not say: a 32-bit bitmap's fourth bytes as alpha, checked against the colours they make. The
// SVG of each fixture, drawn by rsvg, shows what the PNG shows, with the mask pairs and the
// watermark said as images with alpha and nothing as a blend.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <cairo.h>

#include "convert/render_file.h"
#include "tests/support/metafile_builder.h"
#include "tests/support/scratch_folder.h"

namespace wmftest {
namespace {

constexpr int kWidth = 240, kHeight = 200;

constexpr int R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_XORPEN = 7, R2_MASKPEN = 9,
              R2_NOTXORPEN = 10, R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPEN = 15;
constexpr int PS_NULL = 5, BS_SOLID = 0;

constexpr uint32_t SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6,
                   SRCINVERT = 0x00660046, SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008,
                   NOTSRCERASE = 0x001100A6, MERGECOPY = 0x00C000CA, MERGEPAINT = 0x00BB0226,
                   PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049,
                   DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;

struct Rgb {
    uint8_t red, green, blue;
};

// The page under every fixture: six bands of colours whose bits differ.
const Rgb kBands[] = {{0, 0, 0},          {0x40, 0x80, 0xC0}, {0x80, 0x80, 0x80},
                      {0xC0, 0x40, 0x20}, {0xFF, 0xFF, 0xFF}, {0x12, 0xED, 0x6B}};

// The pen is object 0, the bands' brushes 1 to 6; a fixture's first object is 7.
constexpr int kFirstFree = 7;

Metafile page()
{
    Metafile m;
    m.setWindowOrg(0, 0).setWindowExt(kWidth, kHeight);
    m.pen(PS_NULL, 0, 0, 0, 0).select(0);
    int x = 0, index = 1;
    for (const Rgb &c : kBands) {
        m.brush(BS_SOLID, c.red, c.green, c.blue).select(index++);
        m.rectangle(x, 0, x + 41, kHeight + 1);
        x += 40;
    }
    return m;
}

// A bitmap of 24-bit pixels, given top row first, stored bottom row first.
Bytes rgbDib(int width, const std::vector<std::vector<Rgb>> &rows)
{
    Dib dib;
    dib.width = width;
    dib.height = int(rows.size());
    dib.bitCount = 24;
    std::vector<Bytes> stored;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        Bytes bytes;
        for (const Rgb &c : *row)
            bytes.insert(bytes.end(), {c.blue, c.green, c.red});
        stored.push_back(bytes);
    }
    dib.pixels = paddedRows(stored);
    return dibBytes(dib);
}

// A one-bit bitmap of two colours, rows given top first as bit strings ("0110").
Bytes twoColorDib(const std::vector<std::string> &rows, Rgb zero, Rgb one)
{
    Dib dib;
    dib.width = int(rows[0].size());
    dib.height = int(rows.size());
    dib.bitCount = 1;
    dib.palette = {{zero.red, zero.green, zero.blue}, {one.red, one.green, one.blue}};
    std::vector<Bytes> stored;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        Bytes bytes((row->size() + 7) / 8, 0);
        for (size_t x = 0; x < row->size(); ++x)
            if ((*row)[x] == '1')
                bytes[x / 8] = uint8_t(bytes[x / 8] | 0x80 >> (x % 8));
        stored.push_back(bytes);
    }
    dib.pixels = paddedRows(stored);
    return dibBytes(dib);
}

Metafile &patBlt(Metafile &m, uint32_t op, int x, int y, int width, int height)
{
    return m.record(fn::PATBLT, Params().u32(op).s16(height).s16(width).s16(y).s16(x));
}

// Each binary mode a pen or fill can take, as a band of fill across the ramp.
Metafile binaryModes()
{
    Metafile m = page();
    m.brush(BS_SOLID, 0x33, 0x99, 0xF0).select(kFirstFree);
    int y = 0;
    for (int mode : {R2_COPYPEN, R2_NOTCOPYPEN, R2_MERGEPEN, R2_MERGENOTPEN, R2_MASKPEN,
                     R2_MASKNOTPEN, R2_XORPEN, R2_NOTXORPEN}) {
        m.record(fn::SETROP2, {mode}).rectangle(0, y, kWidth + 1, y + 21);
        y += 24;
    }
    return m;
}

// A bitmap of four colours blitted across the ramp by each ternary operation, with a solid
// brush for those that read the pattern.
Metafile ternaryBlits()
{
    Metafile m = page();
    m.brush(BS_SOLID, 0x0F, 0xF0, 0x3C).select(kFirstFree);
    const Bytes source = rgbDib(
        4, {{{0, 0, 0}, {255, 255, 255}, {0x5A, 0xA5, 0x3C}, {0xF0, 0x0F, 0x99}}});
    int y = 0;
    for (uint32_t op : {SRCCOPY, SRCPAINT, SRCAND, SRCINVERT, SRCERASE, NOTSRCCOPY, NOTSRCERASE,
                        MERGECOPY, MERGEPAINT, PATCOPY, PATPAINT, PATINVERT, DSTINVERT, BLACKNESS,
                        WHITENESS, uint32_t(0x00B8074A)}) {
        m.stretchDib(source, Placement{0, y, kWidth, 10, 4, 1, op});
        y += 12;
    }
    return m;
}

// Pattern blits, which read only the brush and the page.
Metafile patternBlits()
{
    Metafile m = page();
    m.brush(BS_SOLID, 0x0F, 0xF0, 0x3C).select(kFirstFree);
    int y = 0;
    for (uint32_t op : {PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS, uint32_t(0x00A000C9),
                        uint32_t(0x000F0001), uint32_t(0x005F00E9)}) {
        patBlt(m, op, 0, y, kWidth, 20);
        y += 24;
    }
    return m;
}

// The three ways writers draw a picture with transparent parts: a one-bit mask anded in, then
// the picture (black where transparent) ored or xored in; and a mask (white where opaque, grey
// where half) ored in, then the picture (white where transparent) anded in.
Metafile maskPairs()
{
    Metafile m = page();
    const std::vector<std::string> shape = {"0000", "0110", "0110", "0000"};
    const Rgb k{0, 0, 0}, w{255, 255, 255}, r{0xE0, 0x30, 0x30}, g{0x80, 0x80, 0x80};
    const Bytes mask = twoColorDib(shape, w, k);
    const Bytes onBlack = rgbDib(4, {{k, k, k, k}, {k, r, r, k}, {k, r, r, k}, {k, k, k, k}});
    const Bytes onWhite = rgbDib(4, {{w, w, w, w}, {w, r, r, w}, {w, r, r, w}, {w, w, g, w}});
    const Bytes greyMask = rgbDib(4, {{k, k, k, k}, {k, w, w, k}, {k, w, w, k}, {k, k, g, k}});
    m.stretchDib(mask, Placement{10, 20, 60, 60, 4, 4, SRCAND});
    m.stretchDib(onBlack, Placement{10, 20, 60, 60, 4, 4, SRCPAINT});
    m.stretchDib(mask, Placement{90, 20, 60, 60, 4, 4, SRCAND});
    m.stretchDib(onBlack, Placement{90, 20, 60, 60, 4, 4, SRCINVERT});
    m.stretchDib(greyMask, Placement{170, 20, 60, 60, 4, 4, SRCPAINT});
    m.stretchDib(onWhite, Placement{170, 20, 60, 60, 4, 4, SRCAND});
    // The same pairs in the other order leave the mask's work undone, as GDI shows.
    m.stretchDib(onBlack, Placement{10, 110, 60, 60, 4, 4, SRCPAINT});
    m.stretchDib(mask, Placement{10, 110, 60, 60, 4, 4, SRCAND});
    return m;
}

// A watermark: the page xored with a pattern brush, the letters' shapes anded with it, and the
// page xored with it again, which leaves the brush's dots only inside the shapes.
Metafile watermark()
{
    Metafile m = page();
    const Bytes dots = twoColorDib({"10101010", "01010101", "10101010", "01010101", "10101010",
                                    "01010101", "10101010", "01010101"},
                                   {0xC0, 0xC0, 0xC0}, {255, 255, 255});
    m.patternBrush(dots).select(kFirstFree);
    patBlt(m, PATINVERT, 20, 20, 200, 160);
    m.record(fn::SETROP2, {R2_MASKPEN});
    m.record(fn::POLYGON, Params().s16(3).s16(40).s16(170).s16(120).s16(30).s16(200).s16(170));
    m.record(fn::SETROP2, {R2_COPYPEN});
    patBlt(m, PATINVERT, 20, 20, 200, 160);
    return m;
}

struct Fixture {
    const char *name;
    Metafile (*make)();
};

const Fixture kFixtures[] = {
    {"binary_modes", binaryModes}, {"ternary_blits", ternaryBlits}, {"pattern_blits", patternBlits},
    {"mask_pairs", maskPairs},     {"watermark", watermark},
};

// A fixture by its name in the test's name, not by its bytes.
void PrintTo(const Fixture &fixture, std::ostream *out)
{
    *out << fixture.name;
}

using Image = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

Image readPng(const std::string &path)
{
    return Image(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy);
}

uint32_t pixelAt(cairo_surface_t *image, int x, int y)
{
    const uint8_t *row = cairo_image_surface_get_data(image) +
                         size_t(y) * cairo_image_surface_get_stride(image);
    return reinterpret_cast<const uint32_t *>(row)[x] & 0xFFFFFF;
}

bool near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 3)
            return false;
    return true;
}

// The pixels of a that lie inside patches of one colour in b (a pixel and its eight neighbours
// alike) and differ from b's there, and how many were compared.
struct Differences {
    int compared = 0, differing = 0, firstX = -1, firstY = -1;
    uint32_t ours = 0, theirs = 0;
};

Differences differencesInsidePatches(cairo_surface_t *a, cairo_surface_t *b)
{
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    Differences d;
    for (int y = 1; y + 1 < kHeight; ++y)
        for (int x = 1; x + 1 < kWidth; ++x) {
            const uint32_t expected = pixelAt(b, x, y);
            bool inside = true;
            for (int dy = -1; dy <= 1 && inside; ++dy)
                for (int dx = -1; dx <= 1 && inside; ++dx)
                    inside = pixelAt(b, x + dx, y + dy) == expected;
            if (!inside)
                continue;
            ++d.compared;
            if (!near(pixelAt(a, x, y), expected) && d.differing++ == 0) {
                d.firstX = x;
                d.firstY = y;
                d.ours = pixelAt(a, x, y);
                d.theirs = expected;
            }
        }
    return d;
}

::testing::AssertionResult alike(const Differences &d)
{
    if (d.compared > kWidth * kHeight / 2 && d.differing <= d.compared / 200)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << d.differing << " of " << d.compared << " pixels differ, the first at " << d.firstX
           << "," << d.firstY << ": " << std::hex << d.ours << " against " << d.theirs;
}

class GdiTest : public ScratchFolderTest, public ::testing::WithParamInterface<Fixture> {
protected:
    // The fixture as a file, with room in its header for the objects it makes (GDI wants it).
    std::string fixtureFile(const Fixture &fixture) const
    {
        Metafile m = fixture.make();
        MetaHeader header;
        header.objects = 16;
        return write(std::string(fixture.name) + ".wmf", m.eof().bare(header));
    }
};

TEST_P(GdiTest, PngShowsWhatGdiDraws)
{
    const char *gdi = getenv("WMFSRC_GDIPLAY");
    if (!gdi || !*gdi || access(gdi, X_OK) != 0)
        GTEST_SKIP() << "WMFSRC_GDIPLAY names no program that plays metafiles through GDI";
    const std::string input = fixtureFile(GetParam());
    const std::string ours = path("ours.png"), theirs = path("gdi.png");
    wmfcli::RenderOptions options;
    options.width = kWidth;
    const wmfcli::RenderOutcome outcome = wmfcli::renderFile(input, ours, wmfcli::ImageFormat::Png,
                                                             options);
    ASSERT_TRUE(outcome.written) << outcome.error;
    const std::string command = std::string(gdi) + " '" + input + "' " + std::to_string(kWidth) +
                                " " + std::to_string(kHeight) + " '" + theirs + "'";
    ASSERT_EQ(system(command.c_str()), 0) << command;
    const Image a = readPng(ours), b = readPng(theirs);
    ASSERT_EQ(cairo_image_surface_get_width(a.get()), kWidth);
    ASSERT_EQ(cairo_image_surface_get_height(a.get()), kHeight);
    ASSERT_EQ(cairo_image_surface_get_width(b.get()), kWidth);
    EXPECT_TRUE(alike(differencesInsidePatches(a.get(), b.get())));
}

// The SVG and the PDF draw as the PNG does, drawn by rsvg and by poppler's Cairo
// output (its own rasteriser smooths a soft mask apart from its image). The SVG says it as
// vectors and images alone: no blend, which no viewer combines as GDI does, and no image of most
// of the page; each mask pair is one image.
TEST_P(GdiTest, VectorPagesShowWhatThePngShows)
{
    const Fixture &fixture = GetParam();
    const std::string input = fixtureFile(fixture);
    wmfcli::RenderOptions options;
    options.width = kWidth;
    const struct {
        const char *tool, *file;
        wmfcli::ImageFormat format;
        std::string drawing;
    } pages[] = {
        {"rsvg-convert", "page.svg", wmfcli::ImageFormat::Svg,
         "rsvg-convert -w " + std::to_string(kWidth) + " -h " + std::to_string(kHeight) + " -o '" +
             path("page.svg.png") + "' '" + path("page.svg") + "'"},
        {"pdftocairo", "page.pdf", wmfcli::ImageFormat::Pdf,
         "pdftocairo -png -singlefile -scale-to-x " + std::to_string(kWidth) + " -scale-to-y " +
             std::to_string(kHeight) + " '" + path("page.pdf") + "' '" + path("page.pdf") + "'"},
    };
    ASSERT_TRUE(
        wmfcli::renderFile(input, path("page.png"), wmfcli::ImageFormat::Png, options).written);
    const Image png = readPng(path("page.png"));
    for (const auto &page : pages) {
        SCOPED_TRACE(page.file);
        if (system(("command -v " + std::string(page.tool) + " >/dev/null 2>&1").c_str()) != 0) {
            printf("%s is not installed: not drawing %s\n", page.tool, page.file);
            continue;
        }
        ASSERT_TRUE(wmfcli::renderFile(input, path(page.file), page.format, options).written);
        ASSERT_EQ(system(page.drawing.c_str()), 0) << page.drawing;
        const Image drawn = readPng(path(page.file) + ".png");
        ASSERT_EQ(cairo_image_surface_get_width(drawn.get()), kWidth);
        EXPECT_TRUE(alike(differencesInsidePatches(drawn.get(), png.get())));
    }

    std::ifstream in(path("page.svg"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find("mix-blend-mode"), std::string::npos);
    int images = 0;
    for (size_t at = text.find("<image "); at != std::string::npos;
         at = text.find("<image ", at + 1)) {
        ++images;
        double width = 0, height = 0;
        sscanf(text.c_str() + text.find("width=\"", at), "width=\"%lf", &width);
        sscanf(text.c_str() + text.find("height=\"", at), "height=\"%lf", &height);
        EXPECT_LT(width * height, 0.5 * kWidth * kHeight) << text.substr(at, 80);
    }
    if (std::string(fixture.name) == "mask_pairs") {
        EXPECT_EQ(images, 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GdiTest, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture> &info) {
                             return std::string(info.param.name);
                         });

class AlphaTest : public ScratchFolderTest {};

// A 32-bit bitmap over white: its fourth bytes straight or premultiplied alpha as the colours
// show, and all zero an opaque bitmap.
TEST_F(AlphaTest, FourthBytesOfA32BitBitmapAreItsAlpha)
{
    const struct {
        const char *name;
        uint8_t red, alpha; // of the one red pixel, as stored
        uint32_t drawn;     // over white
    } cases[] = {
        {"straight", 0xFF, 0x80, 0xFF7F7F},
        {"premultiplied", 0x80, 0x80, 0xFF7F7F},
        {"all zero, so opaque", 0x00, 0x00, 0x000000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Dib dib;
        dib.bitCount = 32;
        // Blue, green, red, the fourth byte; a second pixel opaque blue, or all zero.
        const bool opaqueCase = c.alpha == 0;
        dib.width = 2;
        dib.pixels = {0, 0, c.red, c.alpha, 0xFF, 0, 0, uint8_t(opaqueCase ? 0 : 0xFF)};
        Metafile m;
        m.setWindowOrg(0, 0).setWindowExt(20, 10).stretchDib(dibBytes(dib),
                                                             Placement{0, 0, 20, 10});
        const std::string input = write("alpha.wmf", m.eof().bare());
        wmfcli::RenderOptions options;
        options.width = 20;
        ASSERT_TRUE(wmfcli::renderFile(input, path("alpha.png"), wmfcli::ImageFormat::Png, options)
                        .written);
        const Image image = readPng(path("alpha.png"));
        cairo_surface_flush(image.get());
        EXPECT_TRUE(near(pixelAt(image.get(), 5, 5), c.drawn))
            << std::hex << pixelAt(image.get(), 5, 5);
        EXPECT_EQ(pixelAt(image.get(), 15, 5), 0x0000FFu);
    }
}

} // namespace
} // namespace wmftest
