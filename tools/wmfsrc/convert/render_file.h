// Rendering one metafile into a PNG, SVG or PDF file: the pipeline from the file through the page
// core to a backend, and what became of it.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "convert/output_size.h"
#include "draw/backend.h"
#include "source/pull.h"

namespace wmfcli {

enum class ImageFormat { Png, Svg, Pdf };

// The format named by the path's extension (.png, .svg, .pdf, in any case); false for others.
bool formatFromPath(const std::string &path, ImageFormat &format);

// The size asked of a PNG (its dpi, or a box to fit), and how the file is drawn.
struct RenderOptions : SizeRequest {
    uint64_t maxMemory = uint64_t(512) << 20; // bytes the render may hold
    bool strict = false;          // stop at the first record the plug-in could not handle
    bool boundsByObjects = false; // frame the picture by what it draws, not by its header
    bool pixelHairlines = false;  // stroke every pen at least one output pixel wide
    Background background;        // of a PNG or an SVG; a PDF's page stays white
};

struct RenderOutcome {
    bool opened = false;  // the plug-in accepted the file
    bool written = false; // the output file was written
    std::string error;    // why not: "<file>: <reason>"
    // What was drawn otherwise than asked, and why: the picture's inches were unusable, or its
    // PNG was larger than the budget holds.
    std::vector<std::string> sizeWarnings;
    PullResult pull; // objects, failures, warnings
    // The memory the reader had when drawing began, for the search of a record that failed.
    uint64_t readerBytes = UINT64_MAX;
};

// Draws the metafile into the output file. The output is written even when the plug-in failed
// on some records (pull tells); it goes to a temporary file beside it that is renamed into place,
// and never over the input. A PNG has the pixels outputSize gives and records its resolution;
// an SVG or a PDF is the picture's physical size, whatever the options ask of a PNG. Everything
// the render holds counts against options.maxMemory: the reader's memory, a PNG's image, the
// bitmaps, the images of what a vector page cannot say, a PDF's page as Cairo keeps it. A PNG
// whose image would take more, or more than kMaxSide pixels a side, is refused with a resolution
// and a width that would fit; a PDF whose page outgrows it is refused with what it needs; a
// bitmap it cannot hold is left out, and the reader's records that it cannot hold fail, each
// with a warning. With boundsByObjects the objects are pulled
// once for their extent and the source rewound; the picture is then that box, at the inches
// per unit of its header.
RenderOutcome renderFile(const std::string &input, const std::string &output, ImageFormat format,
                         const RenderOptions &options);

} // namespace wmfcli
