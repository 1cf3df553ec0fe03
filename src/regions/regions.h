// Regions: META_PAINTREGION, META_INVERTREGION and META_FILLREGION as GO_REGION objects with
// their bounding box and scans, mapped to device units.
#pragma once

#include "base/context.h"

namespace wmfsrc {

Outcome paintRegion(WMFsrc *src, GraphicObject **object);
Outcome invertRegion(WMFsrc *src, GraphicObject **object);
Outcome fillRegion(WMFsrc *src, GraphicObject **object);

} // namespace wmfsrc
