// Pulling a picture out of the plug-in as a converter does: every object in order, calling on
// past records the plug-in could not handle. A null from getWMFobject leaves the source usable
// (the queue comes out next, the rest of the failed record is skipped), so the puller calls
// again and keeps everything after the failure. One warning tells of the failures: the object
// count at the first, how many records failed after it, and whether the picture ends there
// (after a record that cannot be passed, one shorter than its own header, the next call ends
// the picture). It stops after 16 nulls in a row or 1,000 in all, and the warning says the picture
// ends there and why; with strict it stops at the first.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "wmfsrc/host.h"

namespace wmfcli {

struct PullResult {
    uint64_t objects = 0;              // objects handed out, GO_END not counted
    uint64_t failures = 0;             // null results
    uint64_t objectsBeforeFailure = 0; // objects handed out before the first null
    bool ended = false;                // GO_END was reached
    bool endedAtFailure = false;       // GO_END came right after a null
    bool gaveUp = false;               // stopped after kMaxFailuresInARow or kMaxFailures
    std::vector<std::string> warnings; // failureWarning() after failures, else that it ended early

    // A record could not be handled, or the picture did not reach its end: failed with strict.
    bool cutShort() const { return failures > 0 || !ended; }
};

// The warning about the failures, with where the first failed record stands when known ("on
// the record at byte 98 (function 0x0F43)").
std::string failureWarning(const PullResult &result, const std::string &where = "");

constexpr uint64_t kMaxFailuresInARow = 16;
constexpr uint64_t kMaxFailures = 1000;

class RecordFacts;

// Hands every object but GO_END to take, which owns it from then on (and must free it). The facts
// of each object, if given, are dropped once take returned.
PullResult pullObjects(WMFsrc *src, HostServices *services, bool strict,
                       const std::function<void(GraphicObject *)> &take,
                       RecordFacts *facts = nullptr);

} // namespace wmfcli
