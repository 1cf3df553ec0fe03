// What every fuzz target does with the metafile it makes of its input: open it through the
// plug-in and the reference host, pull every object past failures, read the rows of every
// image, rewind and pull again, shut down, and abort on any leak or misuse of the services.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace wmffuzz {

void driveMetafile(const std::vector<uint8_t> &metafile);

} // namespace wmffuzz
