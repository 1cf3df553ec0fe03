// Reports of wmfsrc render's files: from a render's outcome, through the text a worker writes
// back, to the lines and the bar on standard error.
#include "app/reports.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "source/damage.h"

namespace wmfcli {

Report renderJob(const Job &job, const RenderOptions &options)
{
    RenderOutcome outcome = renderFile(job.input.path, job.output, job.format, options);
    nameFailedRecord(job.input.path, outcome.pull, outcome.readerBytes);
    Report report;
    report.objects = outcome.pull.objects;
    const std::string &input = job.input.named;
    if (!outcome.written) {
        report.failed = true;
        report.messages.push_back("error: " + job.input.shown(outcome.error));
        return report;
    }
    for (const std::string &warning : outcome.sizeWarnings)
        report.messages.push_back("warning: " + input + ": " + warning);
    for (const std::string &warning : outcome.pull.warnings)
        report.messages.push_back("warning: " + input + ": " + warning);
    // With --strict a picture cut short counts as failed; what came before it stays written.
    if (options.strict && outcome.pull.cutShort()) {
        report.failed = true;
        report.messages.push_back("error: " + input +
                                  ": cut short by a record that could not be handled (--strict)");
    }
    return report;
}

std::string encode(const Report &r)
{
    std::string out = std::string(r.failed ? "F " : "O ") + std::to_string(r.objects) + "\n";
    for (const std::string &m : r.messages)
        out += m + "\n";
    return out;
}

Report decode(const std::string &text)
{
    Report r;
    r.failed = text.empty() || text[0] != 'O';
    size_t line = text.find('\n');
    if (text.size() > 2)
        r.objects = strtoull(text.c_str() + 2, nullptr, 10);
    while (line != std::string::npos && line + 1 < text.size()) {
        const size_t next = text.find('\n', line + 1);
        r.messages.push_back(text.substr(line + 1, next - line - 1));
        line = next;
    }
    if (text.empty())
        r.messages.push_back("error: the worker stopped without a report");
    return r;
}

Progress::Progress(size_t total, bool toStandardOutput)
    : total_(total), bar_(total > 1 && isatty(STDERR_FILENO)), stdout_(toStandardOutput)
{
}

void Progress::done(const Job &job, const Report &report)
{
    ++done_;
    failed_ += report.failed;
    if (bar_)
        fputs("\r\033[K", stderr);
    for (const std::string &m : report.messages)
        fprintf(stderr, "wmfsrc: %s\n", m.c_str());
    if (!bar_ && !report.failed)
        fprintf(stderr, "wmfsrc: %s -> %s (%llu objects)\n", job.input.named.c_str(),
                stdout_ ? "-" : job.output.c_str(),
                static_cast<unsigned long long>(report.objects));
    if (bar_) {
        const size_t width = 30, filled = width * done_ / total_;
        fprintf(stderr, "[%s%s] %zu/%zu files, %zu failed", std::string(filled, '#').c_str(),
                std::string(width - filled, '.').c_str(), done_, total_, failed_);
        if (done_ == total_)
            fputc('\n', stderr);
    }
    fflush(stderr);
}

} // namespace wmfcli
