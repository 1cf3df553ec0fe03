// The metafile's object table: pens, brushes, fonts, palettes, regions and pattern brushes by
// object index, each with a private copy of its creating record's parameters.
#pragma once

#include "boundary/context.h"

namespace wmfsrc {

struct ObjectSlot {
    ObjectSlot *next;
    int32_t index;
    int32_t inUse;
    int32_t dataSize;
    int32_t recordFunction;
    uint8_t *data;
    int32_t selected;
};

// Releases every entry and its data; the table is empty afterwards.
void freeObjectTable(WMFsrc *src);

} // namespace wmfsrc
