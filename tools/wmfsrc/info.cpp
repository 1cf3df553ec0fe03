// wmfsrc info: what each file is, the picture size the plug-in reports for it, and the pixels
// render makes of it by default.
#include "commands.h"

#include <stdio.h>

#include "render.h"
#include "source.h"

namespace wmfcli {

int runInfo(const std::vector<std::string> &files)
{
    if (files.empty()) {
        fprintf(stderr, "wmfsrc info: no file given\n");
        return 2;
    }
    int status = 0;
    for (const std::string &path : files) {
        Source source(path);
        if (!source.ok()) {
            fprintf(stderr, "wmfsrc: %s\n", source.error().c_str());
            status = 1;
            continue;
        }
        const PictureInfo &info = source.info();
        const OutputSize size = outputSize(info, RenderOptions{});
        printf("%s: %s, version 0x%04X, %d x %d device units, %.3f x %.3f in, %lld x %lld "
               "pixels at 96 dpi%s\n",
               path.c_str(), containerName(source.kind().container), source.kind().version,
               info.pixelWidth, info.pixelHeight, info.widthInches, info.heightInches,
               static_cast<long long>(size.width), static_cast<long long>(size.height),
               size.inchesFromUnits ? " (the inches are unusable: device units at 96 to the inch)"
                                    : "");
    }
    return status;
}

} // namespace wmfcli
