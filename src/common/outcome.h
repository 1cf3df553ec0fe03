// The outcome of a record handler or a decoding step, named rather than a bare 1 or 0. Failed
// means the call fails with what it made released; Done means it did what the record asks,
// which may be nothing at all (a record too short for its parameters, a blit that changes
// nothing). Every failure leaves through failed(), so that one breakpoint or trace on it catches
// each at the place it is first known.
#pragma once

#include <stdint.h>

namespace wmfsrc {

enum class Outcome : uint8_t { Failed, Done };

// The one failure path: cold, never inlined, and never folded away (the empty asm is a side
// effect no optimiser may drop), so every failing call passes through this one function.
[[gnu::cold, gnu::noinline]] inline Outcome failed()
{
    asm volatile("");
    return Outcome::Failed;
}

} // namespace wmfsrc
