// Pattern brushes. The brush takes its object index like every other object, so that the
// indices of the objects after it stay right.
#include "bitmaps/pattern_brush.h"

#include "objects/object_table.h"
#include "records/reader.h"

namespace wmfsrc {

int32_t dibCreatePatternBrush(WMFsrc *src, GraphicObject **object)
{
    *object = nullptr;
    if (createObjectSlot(src, 1) < 0)
        return 0;
    return skipRecord(src);
}

} // namespace wmfsrc
