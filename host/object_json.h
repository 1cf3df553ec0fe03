// The graphic objects as JSON: one object per line, fields named as the object layouts name
// them, so that an object stream can be read, compared and kept.
#pragma once

#include <cstdio>
#include <string>

#include "wmfsrc/host.h"

namespace wmfhost {

struct JsonOptions {
    bool rows = false; // images and patterns with every row in hex, not only their digest
};

// The object as one line of JSON, without the newline. Images are pulled through their row
// reader, which is used up.
std::string objectJson(GraphicObject *object, const JsonOptions &options = {});

// Writes the object's line to out, the newline after it, as objectJson makes it, in memory that
// does not grow with an image's rows: with options.rows they are digested as they come and their
// hex kept in a scratch file until the line reaches them, since the digest stands before them.
// False when out or the scratch file could not be written.
bool writeObjectJson(GraphicObject *object, const JsonOptions &options, std::FILE *out);

// The name of a type code ("GO_RECT"), or null for a code no object has.
const char *typeName(int32_t type);

} // namespace wmfhost
