// The extent of what a picture draws, in device coordinates: for framing a picture by its
// objects where its header gives only a default frame.
#pragma once

#include <stdint.h>

#include "wmfsrc/host.h"

namespace wmfcli {

// A box of device coordinates, empty until something is added.
struct Extent {
    double left = 0, bottom = 0, right = 0, top = 0;
    bool empty = true;

    void add(double x, double y);
    double width() const { return right - left; }
    double height() const { return top - bottom; }
};

// Takes in one object after another. Shapes, regions and images count by their geometry
// (ellipses and arcs by their whole ellipse), strokes by half the widest visible pen, and text
// by its anchor with a box of an estimated 0.6 font height a byte around it, as alignment and
// the faces' measures are the renderer's. Pens, fills and fonts are remembered; clips and
// patterns do not count.
class ExtentCollector {
public:
    void take(const GraphicObject *object);
    // The extent, widened by half the widest line.
    Extent extent() const;

private:
    Extent extent_;
    double lineWidth_ = 0; // the widest visible pen seen
    double fontHeight_ = 0;
    int32_t fontAngle_ = 0;
};

} // namespace wmfcli
