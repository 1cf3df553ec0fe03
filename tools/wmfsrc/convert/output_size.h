// The size a picture is rendered at, from its own inches and what the user asked of a PNG, and
// the memory a PNG of that size takes.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>

#include "wmfsrc/host.h"

namespace wmfcli {

// What the user asked of a PNG's size.
struct SizeRequest {
    double dpi = 96;    // output pixels per inch of the picture
    int32_t width = 0;  // >0: fit the picture into this many pixels wide, keeping its aspect
    int32_t height = 0; // >0: likewise high; with width, inside the box of both
};

// Device units to the inch where the picture's own inches are unusable.
constexpr double kUnitsPerInch = 96;
// A vector page's output pixel, for its thinnest lines and its hatches: a screen's.
constexpr double kScreenPixelsPerInch = 96;
constexpr double kPointsPerInch = 72;
constexpr double kMillimetresPerInch = 25.4;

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

OutputSize outputSize(const PictureInfo &info, const SizeRequest &request);

// What a PNG's image takes while it is drawn and written: its pixels, and a row for the encoder.
uint64_t pngBytes(const OutputSize &size);

// Why a PNG of the size cannot be made within the budget, beside the bytes the reader holds of
// it, and the side limit, with a --dpi and a --width that would fit: "19200 x 19200 pixels need
// 1.4 GiB, more than the 512 MiB budget; try --dpi 57 or --width 11584". Empty when it fits.
std::string pngRefusal(const OutputSize &size, uint64_t budget, uint64_t reader = 0);

// The largest size of the same picture whose PNG fits the budget beside the bytes the reader
// holds, with a quarter of what is left kept for the drawing, and the side limit; none when not
// even a pixel fits.
std::optional<OutputSize> largestFitting(const OutputSize &size, uint64_t budget,
                                         uint64_t reader = 0);

// What drawing a PNG at drawn, the largest fitting size, in place of asked says: "19200 x 19200
// pixels need 1.4 GiB, more than the 512 MiB budget; drawn at 11584 x 11584 pixels (57.92 dpi),
// the largest it holds".
std::string shrinkWarning(const OutputSize &asked, const OutputSize &drawn, uint64_t budget,
                          uint64_t reader = 0);

// Why a PDF cannot be made within the budget, which held the first drawn primitives of its page
// as Cairo keeps them: "the page of a PDF needs more than the 64 MiB budget, which held 31207 of
// its drawings as Cairo keeps them until the page is written; write an SVG, or raise
// --max-memory".
std::string pdfRefusal(uint64_t drawn, uint64_t budget);

} // namespace wmfcli
