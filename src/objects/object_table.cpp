// The metafile's object table.
#include "objects/object_table.h"

namespace wmfsrc {

void freeObjectTable(WMFsrc *src)
{
    const Host host = src->host();
    ObjectTable &t = src->objects;
    while (ObjectSlot *slot = t.objectList) {
        t.objectList = slot->next;
        if (slot->data)
            host.memFree(slot->data);
        host.memFree(slot);
    }
    t.objectListTail = nullptr;
}

} // namespace wmfsrc
