// The graphic objects as JSON: one object per line, fields named as the object layouts name
// them, so that an object stream can be read, compared and kept.
#pragma once

#include <string>

#include "wmfsrc/host.h"

namespace wmfhost {

struct JsonOptions {
    bool rows = false; // images and patterns with every row in hex, not only their digest
};

// The object as one line of JSON, without the newline. Images are pulled through their row
// reader, which is used up.
std::string objectJson(GraphicObject *object, const JsonOptions &options = {});

// The name of a type code ("GO_RECT"), or null for a code no object has.
const char *typeName(int32_t type);

} // namespace wmfhost
