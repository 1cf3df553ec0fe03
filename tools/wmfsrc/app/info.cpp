// wmfsrc info: what each file is, the picture size the plug-in reports for it, and the pixels
// render makes of it by default (or that it frames it by its objects, or draws it smaller to fit
// its memory budget): a line of text a file, or with --json a JSON object a line.
#include "app/commands.h"

#include <getopt.h>
#include <stdio.h>

#include <optional>
#include <string>
#include <vector>

#include "convert/output_size.h"
#include "convert/render_file.h"
#include "source/byte_text.h"
#include "source/input.h"
#include "source/source.h"

namespace wmfcli {

namespace {

const char kUsage[] = "usage: wmfsrc info [--json] FILE...\n"
                      "  --json  a JSON object a line for each file\n";

// What info tells of one file.
struct Facts {
    std::string named;
    bool compressed;
    const FileKind &kind;
    const PictureInfo &info;
    OutputSize size;                   // at the default resolution
    uint64_t budget;                   // the default memory budget of a PNG
    bool fitsBudget;                   // the default size can be rendered within it
    std::optional<OutputSize> drawnAt; // where it cannot: the size render draws instead
};

// The text as a JSON string, quoted.
std::string jsonString(const std::string &text)
{
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escape[8];
            snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

void printText(const Facts &f)
{
    std::string fit;
    if (!f.fitsBudget) {
        fit = "; more than the " + bytesText(f.budget) + " budget holds";
        if (f.drawnAt)
            fit += ": render draws it at " + std::to_string(f.drawnAt->width) + " x " +
                   std::to_string(f.drawnAt->height) + " pixels";
    }
    printf(
        "%s: %s%s, version 0x%04X, %d x %d device units, %.3f x %.3f in, %lld x %lld "
        "pixels at 96 dpi%s%s%s\n",
        f.named.c_str(), containerName(f.kind.container), f.compressed ? " (gzip-compressed)" : "",
        f.kind.version, f.info.pixelWidth, f.info.pixelHeight, f.info.widthInches,
        f.info.heightInches, static_cast<long long>(f.size.width),
        static_cast<long long>(f.size.height),
        f.size.inchesFromUnits ? " (the inches are unusable: device units at 96 to the inch)" : "",
        fit.c_str(),
        f.kind.unframed ? "; no window extent before its drawing: render frames it by its objects"
                        : "");
}

void printJson(const Facts &f)
{
    char version[8];
    snprintf(version, sizeof version, "0x%04X", f.kind.version);
    const std::string drawnAt = f.drawnAt
                                    ? "{\"width\":" + std::to_string(f.drawnAt->width) +
                                          ",\"height\":" + std::to_string(f.drawnAt->height) + "}"
                                    : "null";
    printf("{\"file\":%s,\"container\":%s,\"compressed\":%s,\"version\":\"%s\","
           "\"units\":{\"width\":%d,\"height\":%d},\"inches\":{\"width\":%.9g,\"height\":%.9g},"
           "\"inchesFromUnits\":%s,\"framedByObjects\":%s,"
           "\"pixels\":{\"width\":%lld,\"height\":%lld,\"dpi\":96},"
           "\"budget\":%llu,\"fitsBudget\":%s,\"drawnAt\":%s}\n",
           jsonString(f.named).c_str(), jsonString(containerName(f.kind.container)).c_str(),
           f.compressed ? "true" : "false", version, f.info.pixelWidth, f.info.pixelHeight,
           f.info.widthInches, f.info.heightInches, f.size.inchesFromUnits ? "true" : "false",
           f.kind.unframed ? "true" : "false", static_cast<long long>(f.size.width),
           static_cast<long long>(f.size.height), static_cast<unsigned long long>(f.budget),
           f.fitsBudget ? "true" : "false", drawnAt.c_str());
}

} // namespace

int runInfo(int argc, char **argv)
{
    enum { kJson = 256 };
    static const option kOptions[] = {
        {"json", no_argument, nullptr, kJson}, {"help", no_argument, nullptr, 'h'}, {}};
    bool json = false;
    for (int c; (c = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1;) {
        if (c == kJson) {
            json = true;
            continue;
        }
        if (c == 'h') {
            fputs(kUsage, stdout);
            return 0;
        }
        fputs(kUsage, stderr);
        return 2;
    }
    const std::vector<std::string> files(argv + optind, argv + argc);
    if (files.empty()) {
        fprintf(stderr, "wmfsrc info: no file given\n");
        return 2;
    }
    int status = 0;
    std::string error;
    if (!standardInputOnce(files, error)) {
        fprintf(stderr, "wmfsrc info: %s\n", error.c_str());
        return 2;
    }
    for (const std::string &path : files) {
        Input input;
        if (!openInput(path, input, error)) {
            fprintf(stderr, "wmfsrc info: %s\n", error.c_str());
            status = 1;
            continue;
        }
        const InputMetafile metafile(input);
        if (!metafile.ok()) {
            fprintf(stderr, "wmfsrc: %s\n", metafile.error().c_str());
            status = 1;
            continue;
        }
        const RenderOptions defaults;
        wmfhost::MemoryBudget budget(defaults.maxMemory);
        Source source(metafile.path(), &budget);
        if (!source.ok()) {
            fprintf(stderr, "wmfsrc: %s\n", metafile.shown(source.error()).c_str());
            status = 1;
            continue;
        }
        const OutputSize size = outputSize(source.info(), defaults);
        // Judged beside what the reader holds once the file is open, as render judges it.
        const uint64_t reader = budget.taken();
        const bool fits = pngRefusal(size, defaults.maxMemory, reader).empty();
        const Facts facts{
            path,          metafile.compressed(),
            source.kind(), source.info(),
            size,          defaults.maxMemory,
            fits,          fits ? std::nullopt : largestFitting(size, defaults.maxMemory, reader)};
        (json ? printJson : printText)(facts);
    }
    return status;
}

} // namespace wmfcli
