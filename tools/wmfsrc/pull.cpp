// Pulling a picture out of the plug-in, past the records it could not handle.
#include "pull.h"

#include "host/services.h"

namespace wmfcli {

PullResult pullObjects(WMFsrc *src, HostServices *services, bool strict,
                       const std::function<void(GraphicObject *)> &take)
{
    PullResult result;
    uint64_t inARow = 0;
    for (;;) {
        GraphicObject *object = getWMFobject(src);
        if (!object) {
            ++result.failures;
            ++inARow;
            result.warnings.push_back("the reader failed after " + std::to_string(result.objects) +
                                      " objects");
            if (strict || inARow >= kMaxFailuresInARow || result.failures >= kMaxFailures)
                return result;
            continue;
        }
        if (wmfhost::objectType(object) == GO_END) {
            services->freeObject(services, object);
            if (inARow > 0)
                result.warnings.back() += ", and the picture ends there";
            result.ended = true;
            return result;
        }
        inARow = 0;
        ++result.objects;
        take(object);
    }
}

} // namespace wmfcli
