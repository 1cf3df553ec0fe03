// Pulling a picture out of the plug-in, past the records it could not handle.
#include "source/pull.h"

#include "host/services.h"
#include "source/record_facts.h"

namespace wmfcli {

std::string failureWarning(const PullResult &r, const std::string &where)
{
    std::string text = "the reader failed after " + std::to_string(r.objectsBeforeFailure) +
                       (r.objectsBeforeFailure == 1 ? " object" : " objects");
    if (!where.empty())
        text += ", " + where;
    if (r.failures > 1)
        text += ", and on " + std::to_string(r.failures - 1) +
                (r.failures == 2 ? " more record" : " more records") + " after that one";
    if (r.endedAtFailure)
        text += ", and the picture ends there";
    if (r.gaveUp)
        text += ", and the picture ends there: the converter stops reading after " +
                (r.failures >= kMaxFailures
                     ? std::to_string(kMaxFailures) + " failed records"
                     : std::to_string(kMaxFailuresInARow) + " failed records in a row");
    return text;
}

PullResult pullObjects(WMFsrc *src, HostServices *services, bool strict,
                       const std::function<void(GraphicObject *)> &take, RecordFacts *facts)
{
    PullResult result;
    uint64_t inARow = 0;
    for (;;) {
        GraphicObject *object = getWMFobject(src);
        if (!object) {
            if (result.failures++ == 0)
                result.objectsBeforeFailure = result.objects;
            ++inARow;
            if (strict)
                break;
            if (inARow >= kMaxFailuresInARow || result.failures >= kMaxFailures) {
                result.gaveUp = true;
                break;
            }
            continue;
        }
        if (wmfhost::objectType(object) == GO_END) {
            services->freeObject(services, object);
            result.ended = true;
            result.endedAtFailure = inARow > 0;
            break;
        }
        inARow = 0;
        ++result.objects;
        take(object);
        if (facts)
            facts->forget(object);
    }
    if (result.failures > 0)
        result.warnings.push_back(failureWarning(result));
    else if (!result.ended)
        result.warnings.push_back("the picture ended early after " +
                                  std::to_string(result.objects) + " objects");
    return result;
}

} // namespace wmfcli
