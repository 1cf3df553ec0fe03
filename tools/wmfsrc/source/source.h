// One metafile opened through the plug-in and the reference host, as every command opens it,
// with the reason in words when the plug-in does not accept it. With a budget, the host's blocks
// count against it, and what the reader cannot have of it fails as memory that ran out.
#pragma once

#include <optional>
#include <string>

#include "host/memory_budget.h"
#include "host/services.h"
#include "host/streams.h"
#include "source/container.h"
#include "source/record_facts.h"
#include "wmfsrc/host.h"

namespace wmfcli {

class Source {
public:
    // The budget, when given, outlives the source.
    explicit Source(const std::string &path, wmfhost::MemoryBudget *budget = nullptr);
    ~Source();
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

    bool ok() const { return src_ != nullptr; }
    // "<file>: <reason>" when the file could not be read or was not accepted.
    const std::string &error() const { return error_; }

    WMFsrc *get() const { return src_; }
    HostServices *services() { return services_->table(); }
    wmfhost::Services &host() { return *services_; }
    const PictureInfo &info() const { return info_; }
    const FileKind &kind() const { return kind_; }
    // What the records say beyond the objects, told while they are pulled.
    RecordFacts &facts() { return facts_; }
    bool rewind() { return src_ && reinterpret_cast<WMFsrcHeader *>(src_)->rewind(src_, 1) == 1; }

private:
    // Untracked: tracking remembers every block freed, so its memory grows with the picture.
    // Let go once the reader refused the file, so that the search for why is within the budget.
    std::optional<wmfhost::Services> services_{std::in_place, false};
    wmfhost::FileStream stream_;
    PictureInfo info_{};
    FileKind kind_;
    RecordFacts facts_;
    WMFsrc *src_ = nullptr;
    std::string error_;
};

} // namespace wmfcli
