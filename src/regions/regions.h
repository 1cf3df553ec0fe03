// Regions: META_PAINTREGION, META_INVERTREGION and META_FILLREGION as GO_REGION objects with
// their bounding box and scans, mapped to device units.
#pragma once

#include "base/context.h"

namespace wmfsrc {

int32_t paintRegion(WMFsrc *src, GraphicObject **object);
int32_t invertRegion(WMFsrc *src, GraphicObject **object);
int32_t fillRegion(WMFsrc *src, GraphicObject **object);

} // namespace wmfsrc
