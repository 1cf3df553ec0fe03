// Clipping: the clip rectangle that META_INTERSECTCLIPRECT sets and the GO_CLIP that tells the
// host. The new rectangle replaces the previous one; the reader never clips what it hands out.
#pragma once

#include "base/context.h"

namespace wmfsrc {

// META_INTERSECTCLIPRECT: Done with the GO_CLIP, or Failed with the clip unchanged. A
// record too short for its rectangle is consumed and yields nothing.
Outcome intersectClipRect(WMFsrc *src, GraphicObject **object);

} // namespace wmfsrc
