// The extent of what a picture draws, in device coordinates, and the frame made of it: for
// framing a picture by its objects where its header gives only a default frame.
#pragma once

#include <stdint.h>

#include <string>

#include "draw/backend.h"
#include "wmfsrc/host.h"

namespace wmfcli {

class Source;

// A box of device coordinates, empty until something is added.
struct Extent {
    double left = 0, bottom = 0, right = 0, top = 0;
    bool empty = true;

    void add(double x, double y);
    double width() const { return right - left; }
    double height() const { return top - bottom; }
};

// A backend that measures what the page draws. Figures count by their geometry (ellipses, arcs,
// pies and chords by their whole ellipse, regions by their bounds), strokes by half the widest
// pen, images by their destination, and text by its point with a box of an estimated 0.6 font
// heights a stored byte around it, as alignment and the faces' measures are the renderer's.
// Clips do not count.
class ExtentFinder : public Backend {
public:
    void fill(const Figure &figure, const Paint &paint) override;
    void stroke(const Figure &figure, const Pen &pen) override;
    void fillAndStroke(const Figure &figure, const Paint &paint, const Pen &pen) override;
    void image(PlacedImage &image, const Blit &blit) override;
    void text(const TextRun &run) override;
    void pushClip(const Box &, ClipKind) override {}
    void popClip() override {}

    // The extent, widened by half the widest pen.
    Extent extent() const;

private:
    void add(const Figure &figure);

    Extent extent_;
    double lineWidth_ = 0; // the widest pen that stroked
};

// The part of device space that becomes the picture: left and top at the output's top-left
// corner, y up.
struct Frame {
    PictureInfo info; // its size in units and inches
    int32_t left = 0, top = 0;
};

// The frame of the picture as its header gives it.
Frame headerFrame(const PictureInfo &info);

// The box of everything the source draws, in whole units, at the inches per unit of the header,
// after which the source is rewound; the header's frame where nothing is drawn or the box is not
// one of whole units. False with the reason when the source does not rewind.
bool frameByObjects(Source &source, bool strict, Frame &frame, std::string &error);

} // namespace wmfcli
