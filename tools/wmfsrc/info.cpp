// wmfsrc info: what each file is and the picture size the plug-in reports for it.
#include "commands.h"

#include <stdio.h>

#include "container.h"
#include "host/services.h"
#include "host/streams.h"
#include "wmfsrc/host.h"

namespace wmfcli {

namespace {

// One file: 0 when it opened, 1 with the reason on stderr when it did not.
int infoFile(const std::string &path)
{
    wmfhost::FileStream stream(path);
    if (!stream.ok()) {
        fprintf(stderr, "wmfsrc: %s\n", stream.error().c_str());
        return 1;
    }
    const FileKind kind = sniffFile(path);
    wmfhost::Services services;
    PictureInfo info{};
    info.services = services.table();
    WMFsrc *src = startSrcWMF(stream.table(), &info);
    if (!src) {
        if (kind.container == Container::Unknown)
            fprintf(stderr, "wmfsrc: %s: not a Windows Metafile\n", path.c_str());
        else if (!kind.headerValid)
            fprintf(stderr, "wmfsrc: %s: unsupported metafile header (version 0x%04X)\n",
                    path.c_str(), kind.version);
        else
            fprintf(stderr, "wmfsrc: %s: no drawing record, or the metafile is damaged\n",
                    path.c_str());
        return 1;
    }
    printf("%s: %s, version 0x%04X, %d x %d device units, %.3f x %.3f in\n", path.c_str(),
           containerName(kind.container), kind.version, info.pixelWidth, info.pixelHeight,
           info.widthInches, info.heightInches);
    shutDownWMFsrc(src);
    return 0;
}

} // namespace

int runInfo(const std::vector<std::string> &files)
{
    if (files.empty()) {
        fprintf(stderr, "wmfsrc info: no file given\n");
        return 2;
    }
    int status = 0;
    for (const std::string &path : files)
        status |= infoFile(path);
    return status;
}

} // namespace wmfcli
