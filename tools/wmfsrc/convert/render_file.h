// The converter's renderer: a host that draws every object the plug-in hands out with Cairo (and
// Pango for text), into PNG, SVG or PDF files or into any Cairo context.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>

#include <cairo.h>

#include "source/pull.h"
#include "wmfsrc/host.h"

namespace wmfcli {

enum class ImageFormat { Png, Svg, Pdf };

// The format named by the path's extension (.png, .svg, .pdf, in any case); false for others.
bool formatFromPath(const std::string &path, ImageFormat &format);

// What the page is painted with before the picture: a colour, or nothing (transparent).
struct Background {
    bool painted = true;
    double red = 1, green = 1, blue = 1;
};

struct RenderOptions {
    double dpi = 96;    // output pixels per inch of the picture
    int32_t width = 0;  // >0: fit the picture into this many pixels wide, keeping its aspect
    int32_t height = 0; // >0: likewise high; with width, inside the box of both
    uint64_t maxMemory = uint64_t(512) << 20; // bytes an image surface may take
    bool strict = false;          // stop at the first record the plug-in could not handle
    bool boundsByObjects = false; // frame the picture by what it draws, not by its header
    bool pixelHairlines = false;  // stroke every pen at least one output pixel wide
    Background background;        // of a PNG or an SVG; a PDF's page stays white
};

// The size a picture is rendered at. The picture's own inches are taken where they are usable:
// finite, positive, at most kMaxInches, and within 1/100 to 100 times its device units at 96
// to the inch on each axis. Otherwise (a damaged or careless header) the device units are
// taken at 96 to the inch, and inchesFromUnits says so.
constexpr double kMaxInches = 1000;

struct OutputSize {
    double widthInches = 0, heightInches = 0; // the physical size that is rendered
    bool inchesFromUnits = false;             // the picture's own inches were unusable
    double pixelsPerInch = 0;                 // of the PNG: the dpi, or what fits the box
    int64_t width = 0, height = 0;            // PNG pixels, at least 1 each
};

OutputSize outputSize(const PictureInfo &info, const RenderOptions &options);

struct RenderOutcome {
    bool opened = false;     // the plug-in accepted the file
    bool written = false;    // the output file was written
    std::string error;       // why not: "<file>: <reason>"
    std::string sizeWarning; // the picture's inches were unusable, and what was done instead
    PullResult pull;         // objects, failures, warnings
};

// Draws the metafile into the output file. The output is written even when the plug-in failed
// on some records (pull tells); it goes to a temporary file beside it that is renamed into place,
// and never over the input. A PNG has the pixels outputSize gives and records its resolution;
// an SVG or a PDF is the picture's physical size, whatever the options ask of a PNG. A PNG whose
// image would take more than options.maxMemory, or more than 32767 pixels a side, is refused
// with a resolution and a width that would fit. With boundsByObjects the objects are pulled
// once for their extent and the source rewound; the picture is then that box, at the inches
// per unit of its header.
RenderOutcome renderFile(const std::string &input, const std::string &output, ImageFormat format,
                         const RenderOptions &options);

// Draws objects as they come, keeping the host's state between them: the pen, the fill, the
// font, the pattern table and the clips. Device space has y up from the bottom-left corner of a
// picture pixelHeight units high; a unit becomes scaleX by scaleY units of the context, whose
// current transform is kept underneath, with the picture's top-left corner at the context's
// origin. outputPixel is one output pixel in context units, the width of the thinnest line and
// the unit of the hatches: 1 on an image, 1/96 inch on a vector page. The constructor paints the
// whole target with the background, white unless given.
class Renderer {
public:
    Renderer(cairo_t *cr, int32_t pixelHeight, double scaleX, double scaleY, double outputPixel = 1,
             const Background &background = {});
    ~Renderer();
    Renderer(const Renderer &) = delete;
    Renderer &operator=(const Renderer &) = delete;

    // The patterns kept and the image being drawn take at most bytes together; a bitmap that
    // would take more is left out.
    void limitBitmaps(uint64_t bytes);

    // Strokes every pen at least one output pixel wide, as a screen shows the thinnest pens;
    // otherwise a pen keeps its width however thin the picture is shown.
    void strokeAtLeastAPixel(bool on);

    // Draws one object, or takes in the state it carries. The object stays the caller's; the
    // rows of an image or pattern are read here, so draw it before the next getWMFobject.
    void draw(GraphicObject *object);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace wmfcli
