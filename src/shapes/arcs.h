// Arcs, pies and chords: a bounding box and two radial points.
#pragma once

#include "base/context.h"

namespace wmfsrc {

int32_t arc(WMFsrc *src, GraphicObject **object);
int32_t pie(WMFsrc *src, GraphicObject **object);
int32_t chord(WMFsrc *src, GraphicObject **object);

} // namespace wmfsrc
