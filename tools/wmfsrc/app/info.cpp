// wmfsrc info: what each file is, the picture size the plug-in reports for it, and the pixels
// render makes of it by default (or that it frames it by its objects, or draws it smaller to fit
// its memory budget), under a first line naming the converter's version.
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

const char kUsage[] = "usage: wmfsrc info FILE...\n";

// The budget render takes unless told otherwise, by which the default size is judged.
const uint64_t kBudget = RenderOptions{}.maxMemory;

} // namespace

int runInfo(int argc, char **argv)
{
    static const option kOptions[] = {{"help", no_argument, nullptr, 'h'}, {}};
    for (int c; (c = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1;) {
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
    printf("wmfsrc %s\n", WMFSRC_VERSION);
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
        wmfhost::MemoryBudget budget(kBudget);
        Source source(input.path, &budget);
        if (!source.ok()) {
            fprintf(stderr, "wmfsrc: %s\n", input.shown(source.error()).c_str());
            status = 1;
            continue;
        }
        const PictureInfo &info = source.info();
        const OutputSize size = outputSize(info, SizeRequest{});
        // Whether render's default budget holds that PNG beside the reader, and what it draws
        // if not.
        std::string fit;
        const uint64_t reader = budget.taken();
        if (!pngRefusal(size, kBudget, reader).empty()) {
            const std::optional<OutputSize> smaller = largestFitting(size, kBudget, reader);
            char text[160];
            if (smaller)
                snprintf(text, sizeof text,
                         "; more than the %s budget holds: render draws it at %lld x %lld pixels",
                         bytesText(kBudget).c_str(), static_cast<long long>(smaller->width),
                         static_cast<long long>(smaller->height));
            else
                snprintf(text, sizeof text, "; more than the %s budget holds",
                         bytesText(kBudget).c_str());
            fit = text;
        }
        printf("%s: %s, version 0x%04X, %d x %d device units, %.3f x %.3f in, %lld x %lld "
               "pixels at 96 dpi%s%s%s\n",
               path.c_str(), containerName(source.kind().container), source.kind().version,
               info.pixelWidth, info.pixelHeight, info.widthInches, info.heightInches,
               static_cast<long long>(size.width), static_cast<long long>(size.height),
               size.inchesFromUnits ? " (the inches are unusable: device units at 96 to the inch)"
                                    : "",
               fit.c_str(),
               source.kind().unframed
                   ? "; no window extent before its drawing: render frames it by its objects"
                   : "");
    }
    return status;
}

} // namespace wmfcli
