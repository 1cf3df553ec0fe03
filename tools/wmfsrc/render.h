// The converter's renderer: a host that draws every object the plug-in hands out with Cairo (and
// Pango for text), into PNG, SVG or PDF files or into any Cairo context.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>

#include <cairo.h>

#include "pull.h"
#include "wmfsrc/host.h"

namespace wmfcli {

enum class ImageFormat { Png, Svg, Pdf };

// The format named by the path's extension (.png, .svg, .pdf, in any case); false for others.
bool formatFromPath(const std::string &path, ImageFormat &format);

struct RenderOptions {
    double dpi = 96;      // output pixels per inch; a device unit is 1/96 inch
    int32_t width = 0;    // >0: scale the picture to this many pixels wide, keeping its aspect
    bool strict = false;  // stop at the first record the plug-in could not handle
};

struct RenderOutcome {
    bool opened = false;  // the plug-in accepted the file
    bool written = false; // the output file was written
    std::string error;    // why not: "<file>: <reason>"
    PullResult pull;      // objects, failures, warnings
};

// Draws the metafile into the output file. The output is written even when the plug-in failed
// on some records (pull tells); it goes to a temporary file beside it that is renamed into place,
// and never over the input. An SVG is sized in CSS pixels and a PDF at 96 output pixels to the
// inch, so that 96 dpi gives both the picture's own size.
RenderOutcome renderFile(const std::string &input, const std::string &output, ImageFormat format,
                         const RenderOptions &options);

// Draws objects as they come, keeping the host's state between them: the pen, the fill, the
// font, the pattern table and the clips. Device space is in units of 1/96 inch with y up from
// the bottom-left corner of a picture pixelHeight units high; each unit becomes scale units of
// the context, whose current transform is kept underneath, with the picture's top-left corner at
// the context's origin. The constructor paints the whole target white.
class Renderer {
public:
    Renderer(cairo_t *cr, int32_t pixelHeight, double scale);
    ~Renderer();
    Renderer(const Renderer &) = delete;
    Renderer &operator=(const Renderer &) = delete;

    // Draws one object, or takes in the state it carries. The object stays the caller's; the
    // rows of an image or pattern are read here, so draw it before the next getWMFobject.
    void draw(GraphicObject *object);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace wmfcli
