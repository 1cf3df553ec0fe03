// Arcs, pies and chords: a bounding box and two radial points.
#pragma once

#include "base/context.h"

namespace wmfsrc {

Outcome arc(WMFsrc *src, GraphicObject **object);
Outcome pie(WMFsrc *src, GraphicObject **object);
Outcome chord(WMFsrc *src, GraphicObject **object);

} // namespace wmfsrc
