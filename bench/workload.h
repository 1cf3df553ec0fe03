// The two passes every benchmark of a metafile measures, shared by the Google Benchmark binary
// and the small driver: the Reader pass pulls the whole picture out of the plug-in as a host
// would, and the Floor pass does the least work any reader of the same bytes must do.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "wmfsrc/host.h"

namespace wmfbench {

struct ReaderCounts {
    uint64_t objects = 0; // objects handed out, GO_END included
    uint64_t images = 0;  // GO_IMAGE and GO_PATTERN objects
    uint64_t rows = 0;    // rows delivered by their row readers
};

// Opens the stream through startSrcWMF, pulls every object, reads every row of every image
// through its readRow into a buffer kept in rowBuffer across calls, frees each object through
// the services' freeObject as it arrives, and shuts down. False when the source does not open
// or a pull fails before GO_END; the counts then hold what was pulled.
bool readerPass(InputStream *stream, HostServices *services, std::vector<uint8_t> &rowBuffer,
                ReaderCounts &counts);

struct FloorCounts {
    uint64_t records = 0;  // records walked, META_EOF included
    uint64_t points = 0;   // coordinate pairs mapped
    uint64_t checksum = 0; // every parameter word or pixel byte not mapped, and the points
};

// Reads the same bytes through the same stream into a buffer of the plug-in's size, refilled
// the way the plug-in refills its own, walks the record headers, maps every coordinate pair of
// the drawing records through the host's transformPoint and sums everything else. Handles a
// bare metafile only. False when the stream does not open, the header is not a metafile's or a
// record is cut short by the end of the data.
bool floorPass(InputStream *stream, HostServices *services, FloorCounts &counts);

// The records of a bare metafile, META_EOF included, by a walk over the record headers alone;
// false when the file cannot be read or is not a bare metafile.
bool countRecordsInFile(const std::string &path, uint64_t &records, std::string &error);

// The whole file, or false with the system's reason in error.
bool loadFile(const std::string &path, std::vector<uint8_t> &bytes, std::string &error);

} // namespace wmfbench
