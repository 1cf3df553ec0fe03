// Driving one metafile through the plug-in for the fuzz targets.
#include "tests/support/drive.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "host/services.h"
#include "host/streams.h"
#include "wmfsrc/host.h"

namespace wmffuzz {

namespace {

// The host reads at most this many row bytes of one image: rows the file does not hold come
// out as zeros, and a host asking for billions of them measures only itself.
constexpr uint64_t kRowBytesPerImage = 256u << 10;
constexpr int kFailuresInARow = 16;
constexpr int kObjectsPerPass = 1 << 20;

// A host gives each row a buffer of rowBytes; this one declines rows wider than it keeps.
constexpr uint32_t kMaxRowBytes = 16u << 20;

void readRows(ImageFields &image)
{
    if (image.rowBytes > kMaxRowBytes)
        return;
    std::vector<uint8_t> row(size_t(image.rowBytes) + 1);
    uint64_t read = 0;
    while (read < kRowBytesPerImage && image.readRow(&image, row.data()) >= 0)
        read += image.rowBytes + 1;
}

void pullPass(WMFsrc *src, HostServices *services)
{
    int inARow = 0;
    for (int n = 0; n < kObjectsPerPass; ++n) {
        GraphicObject *object = getWMFobject(src);
        if (!object) {
            if (++inARow >= kFailuresInARow)
                return;
            continue;
        }
        inARow = 0;
        const int32_t type = wmfhost::objectType(object);
        if (type == GO_IMAGE)
            readRows(reinterpret_cast<GoImage *>(object)->image);
        if (type == GO_PATTERN)
            readRows(reinterpret_cast<GoPattern *>(object)->image);
        services->freeObject(services, object);
        if (type == GO_END)
            return;
    }
}

} // namespace

void driveMetafile(const std::vector<uint8_t> &metafile)
{
    {
        wmfhost::Services services;
        wmfhost::MemoryStream stream(metafile);
        PictureInfo info;
        memset(&info, 0, sizeof info);
        info.services = services.table();
        info.padBilevel = metafile.empty() ? 0 : metafile.back() & 1;
        WMFsrc *src = startSrcWMF(stream.table(), &info);
        if (src) {
            pullPass(src, services.table());
            WMFsrcHeader *header = reinterpret_cast<WMFsrcHeader *>(src);
            if (header->rewind(src, 1))
                pullPass(src, services.table());
            shutDownWMFsrc(src);
        }
        const std::string report = services.leakReport();
        if (!report.empty()) {
            fprintf(stderr, "the reader left this behind:\n%s", report.c_str());
            abort();
        }
        // The stream is closed exactly when the reader opened it.
        if (stream.counts().closes != stream.counts().opens)
            abort();
    }
}

} // namespace wmffuzz
