// The outcome of a record handler or a decoding step, named rather than a bare 1 or 0. Failed
// means the call fails with what it made released; Done means it did what the record asks,
// which may be nothing at all (a record too short for its parameters, a blit that changes
// nothing).
#pragma once

#include <stdint.h>

namespace wmfsrc {

enum class Outcome : uint8_t { Failed, Done };

} // namespace wmfsrc
