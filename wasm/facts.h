// The reader's observer for a picture of the JavaScript host: what the records say beyond their
// objects (a blit's raster operation, a 32-bit bitmap's fourth bytes, a run's advances, a font's
// stored height) goes out to the host as it is told, keyed by the object's address.
#pragma once

#include "observer/record_observer.h"

namespace wmfjs {

// An observer whose context is the picture's id, which must stay where it is while installed.
wmfsrc::RecordObserver factsObserver(int32_t *picture);

} // namespace wmfjs
