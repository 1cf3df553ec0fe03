// The input stream of a picture whose bytes the JavaScript host holds: every read, seek and tell
// goes out to it, so the file is never copied into the module's memory whole.
#pragma once

#include "wmfsrc/host.h"

namespace wmfjs {

// The table first, so that each slot finds the picture's id from the table pointer.
struct JsStream {
    InputStream table;
    int32_t picture;
};

void initStream(JsStream &stream, int32_t picture);

} // namespace wmfjs
