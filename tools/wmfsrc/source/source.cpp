// Opening a metafile for a command.
#include "source/source.h"

#include <cstdio>

#include "source/byte_text.h"
#include "source/damage.h"

namespace wmfcli {

Source::Source(const std::string &path, wmfhost::MemoryBudget *budget) : stream_(path)
{
    if (!stream_.ok()) {
        error_ = stream_.error();
        return;
    }
    kind_ = sniffFile(path);
    services_->chargeTo(budget);
    info_.services = services_->table();
    src_ = startSrcWMF(stream_.table(), &info_);
    if (src_) {
        facts_.observe(src_);
        return;
    }
    const bool overBudget = services_->budgetRefusals() > 0;
    services_.reset();
    if (const std::string reason = refusalReason(path); !reason.empty()) {
        error_ = path + ": " + reason;
    } else if (kind_.container == Container::Unknown) {
        error_ = path + ": not a Windows Metafile";
    } else if (!kind_.headerValid) {
        char version[8];
        std::snprintf(version, sizeof version, "%04X", kind_.version);
        error_ = path + ": unsupported metafile header (version 0x" + version + ")";
    } else if (overBudget) {
        // The budget was all the reader had; a cut of the file is read within the same.
        const FailedRecord record = findFailedRecord(path, budget->limit());
        error_ = path + ": the reader needs more than the " + bytesText(budget->limit()) +
                 " budget before the first drawing record" +
                 (record.found ? ", " + describeRecord(record) : "");
    } else if (const FailedRecord record = findFailedRecord(path); record.found) {
        error_ = path + ": the reader failed before the first drawing record, " +
                 describeRecord(record);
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
