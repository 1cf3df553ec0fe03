// Opening a metafile for a command.
#include "source/source.h"

#include <cstdio>

namespace wmfcli {

Source::Source(const std::string &path) : stream_(path)
{
    if (!stream_.ok()) {
        error_ = stream_.error();
        return;
    }
    kind_ = sniffFile(path);
    info_.services = services_.table();
    src_ = startSrcWMF(stream_.table(), &info_);
    if (src_) {
        facts_.observe(src_);
        return;
    }
    if (const std::string reason = refusalReason(path); !reason.empty()) {
        error_ = path + ": " + reason;
    } else if (kind_.container == Container::Unknown) {
        error_ = path + ": not a Windows Metafile";
    } else if (!kind_.headerValid) {
        char version[8];
        std::snprintf(version, sizeof version, "%04X", kind_.version);
        error_ = path + ": unsupported metafile header (version 0x" + version + ")";
    } else {
        error_ = path + ": the metafile is damaged, or ends before a drawing record or META_EOF";
    }
}

Source::~Source()
{
    if (src_)
        shutDownWMFsrc(src_);
}

} // namespace wmfcli
