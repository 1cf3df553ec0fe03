// The SVG writer: a backend that writes the page's primitives straight into an SVG document as
// they come, keeping only what the document needs between them (its clip paths, the patterns
// it can reuse), so that its memory does not grow with the picture.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>

#include "draw/backend.h"
#include "draw/byte_sink.h"

namespace wmfcli {

// The page: its physical size, and the part of device space it shows. The view box is in device
// units with y down from the page's top-left corner, the device point (left, top): device point
// (x, y) is (x - left, top - y) there, so coordinates stay whole numbers of units.
struct SvgPage {
    double widthMm = 0, heightMm = 0;
    int32_t left = 0, top = 0;
    int32_t unitsWide = 1, unitsHigh = 1;
    double outputPixel = 1; // device units to an output pixel (1/96 inch) across
};

class SvgWriter : public Backend {
public:
    // Writes the document's head and the background (none when not painted) into sink.
    SvgWriter(const SvgPage &page, const Background &background, ByteSink &sink);
    ~SvgWriter() override;
    SvgWriter(const SvgWriter &) = delete;
    SvgWriter &operator=(const SvgWriter &) = delete;

    void fill(const Figure &figure, const Paint &paint) override;
    void stroke(const Figure &figure, const Pen &pen) override;
    void fillAndStroke(const Figure &figure, const Paint &paint, const Pen &pen) override;
    void image(PlacedImage &image, const Blit &blit) override;
    void text(const TextRun &run) override;
    void pushClip(const Box &box, ClipKind kind) override;
    void popClip() override;

    // Ends the document and writes what is left: empty, or why a write failed.
    std::string finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace wmfcli
