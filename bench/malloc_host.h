// A host's services written the way most hosts write them: every block from malloc, calloc or
// realloc and back through free, the object queue a linked list of one node per object, no
// pooling and no bookkeeping. The Reader pass through it measures what the plug-in's calls cost
// a typical host, beside the pooled reference host, which makes those calls as cheap as it can.
#pragma once

#include "wmfsrc/host.h"

namespace wmfbench {

// The services table; objects carry the reference host's header (its magic and the type), so
// that wmfhost::objectType reads them.
class MallocHost {
public:
    MallocHost();
    HostServices *table() { return &table_; }

private:
    HostServices table_;
};

} // namespace wmfbench
