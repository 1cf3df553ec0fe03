// Coordinate mapping: the map mode, window and viewport, and the transform from logical
// coordinates to device units (1/96 inch, y up, origin at the picture's bottom-left).
#pragma once

#include <stdint.h>

#include "base/context.h"
#include "common/arith.h"

namespace wmfsrc {

// Sets the kind word and the elements i and j of the transform.
void setTransformPair(Transform *transform, int i, double a, int j, double b);

// The mapping state of a fresh picture: MM_TEXT, 1440 by 1440 extents, the origins at 0; for a
// placeable file, its bounding box as the window, as if the file set it first.
void resetMapping(WMFsrc *src);

// Drawing begins: from now on a changed window extent is measured against the frame instead of
// moving it.
inline void beginDrawing(WMFsrc *src)
{
    src->frame.drawingStarted = 1;
}

// Keeps a placeable file's bounding box for every reset; a box without width or height is not
// kept.
void setPlaceableWindow(WMFsrc *src, int32_t left, int32_t top, int32_t right, int32_t bottom);

// The window origin taken off a logical point, then the host's transform applied: mapPoint
// but for the frame ratio.
inline void transformLogical(WMFsrc *src, int32_t point[2])
{
    Mapping &m = src->mapping;
    point[0] = subSaturated(point[0], m.windowOrgX);
    point[1] = subSaturated(point[1], m.windowOrgY);
    src->host().transformPoint(point, &m.transform);
}

// mapPoint when the frame ratio applies.
void mapPointRescaled(WMFsrc *src, int32_t point[2]);

// Maps a logical point (x, y) to device units in place. Inline, since every shape and text run
// maps its points one by one.
inline void mapPoint(WMFsrc *src, int32_t point[2])
{
    const Mapping &m = src->mapping;
    if (!m.viewportScaled && m.extChanged) {
        mapPointRescaled(src, point);
        return;
    }
    transformLogical(src, point);
}

// Reads a box as the records store it, bottom, right, top, left, and maps (left, top) and
// (right, bottom). False when the record is too short for it. Shapes and clip records share it.
bool readMappedBox(WMFsrc *src, RecordCursor &cursor, int32_t leftTop[2], int32_t rightBottom[2]);

// Maps n points stored as signed 16-bit pairs x, y (4n bytes at pairs) into out, exactly as
// mapPoint maps each; the state that every point shares is looked up once.
void mapPoints(WMFsrc *src, const uint8_t *pairs, DevicePoint *out, int32_t n);

// The ratios by which sizes that do not pass through mapPoint (pen widths, font sizes, corner
// sizes) follow the mapping: the scaled viewport over the window when a viewport scale is in
// force, else the frame over the window once the window extent changed after drawing began.
// False when neither applies and sizes stay as they are.
bool sizeRatios(const WMFsrc *src, double &rx, double &ry);

// The logical y distance that spans as many device units on the picture as one logical x unit
// does: negative where logical y runs down the picture, 0 where the y axis is collapsed. With
// logical x running to the right, the logical step (d cos a, d sin a × this) runs at the angle
// a, counter-clockwise, on the picture.
double yUnitsPerXUnit(const WMFsrc *src);

// The frame ratio: the frame extent over the current window extent, per axis.
double frameRatioX(const WMFsrc *src);
double frameRatioY(const WMFsrc *src);

// Record handlers: Failed when the record cannot be buffered.
Outcome setMapMode(WMFsrc *src);
Outcome setWindowOrg(WMFsrc *src);
Outcome setWindowExt(WMFsrc *src);
Outcome setViewportOrg(WMFsrc *src);
Outcome setViewportExt(WMFsrc *src);
Outcome offsetWindowOrg(WMFsrc *src);
Outcome offsetViewportOrg(WMFsrc *src);
Outcome scaleWindowExt(WMFsrc *src);
Outcome scaleViewportExt(WMFsrc *src);

} // namespace wmfsrc
