// The rewind: resets the drawing state, seeks to the first record and runs the prescan to the
// first drawing record.
#pragma once

#include <stdint.h>

#include "base/context.h"

namespace wmfsrc {

// The host's values of the rewind (WMFrewind): the one mode defined, and the answers.
constexpr int32_t kRewindRestart = 1;
constexpr int32_t kRewound = 1;
constexpr int32_t kRewindFailed = 0;

// kRewound when the source stands at its first drawing record, or at the META_EOF of a picture
// without any; kRewindFailed on failure, and for any mode but kRewindRestart.
int32_t rewindWMFsrc(WMFsrc *src, int32_t mode);

} // namespace wmfsrc
