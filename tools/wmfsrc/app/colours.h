// The colours --background takes: the CSS colour names, #rgb, #rrggbb, and transparent.
#pragma once

#include <string>

#include "draw/backend.h"

namespace wmfcli {

// The colour as CSS writes it, in any case: a name of CSS's table, #rgb, #rrggbb, or
// transparent (none is taken for it too); false for any other text.
bool parseColour(const std::string &text, Background &background);

} // namespace wmfcli
