// The table from record function to handler and handling kind, shared by the dispatcher and
// the prescan so that the two cannot drift apart.
#pragma once

#include <stdint.h>

#include <array>

#include "common/outcome.h"
#include "wmfsrc/host.h"

namespace wmfsrc {

// What getWMFobject does with a record.
enum class Handling : uint8_t {
    Skip,         // not handled: skipped
    End,          // META_EOF: a GO_END
    State,        // the handler changes state; the next record is read in the same call
    Restore,      // a state handler, then a GO_FILL while a clip is active, unless the
                  // restore found no snapshot
    PenPath,      // the object, preceded by a GO_PEN when the pen changed
    FillPath,     // the object, preceded by a GO_FILL when the fill changed
    FontPath,     // the object, preceded by a GO_FONT when the font changed
    TextFillPath, // the object, preceded by a GO_FONT and a GO_FILL as they changed
    Direct,       // the handler's object as it is
    Bitmap,       // the handler's object as it is, when the record carries a bitmap
    Blit,         // as Bitmap; a record too short for a bitmap is a pattern blit, whose
                  // rectangle is preceded by a GO_FILL
};

// What the prescan does with a record before the first drawing record.
enum class Prescan : uint8_t {
    Skip,  // passed over
    End,   // META_EOF: a picture without drawing records, unless the data ran out
    Apply, // the same state handler the dispatcher calls
    Stop,  // the first drawing record: the prescan steps back in front of it
    Queue, // the handler's object waits in the pending queue
};

using StateHandler = Outcome (*)(WMFsrc *);
// Done with the record's object, or with null when the record yields nothing.
using DrawHandler = Outcome (*)(WMFsrc *, GraphicObject **object);

struct RecordKind {
    int32_t function;
    Handling handling;
    Prescan prescan;
    StateHandler state;  // for State and Restore, and for Prescan::Apply
    DrawHandler draw;    // for the paths, Direct, Bitmap, Blit and Prescan::Queue
    int32_t bitmapBytes; // Bitmap, Blit: the parameter bytes from which a bitmap is carried
};

// The table, and the row of each low byte of a function number (kNoRecordRow for none).
extern const RecordKind kRecordKinds[];
extern const std::array<uint8_t, 256> kRecordRows;
constexpr uint8_t kNoRecordRow = 0xFF;

// The row of a record function, or null when the reader does not know the record. The low
// byte of a function number tells the records apart; the whole number must match.
inline const RecordKind *findRecordKind(int32_t function)
{
    if (function < 0)
        return nullptr;
    const uint8_t row = kRecordRows[function & 0xFF];
    if (row == kNoRecordRow || kRecordKinds[row].function != function)
        return nullptr;
    return &kRecordKinds[row];
}

} // namespace wmfsrc
