// wmfsrc dump: the object stream of one metafile as JSON Lines, one object per line in the
// order the host receives them. --rows prints every image row, as the rows come, in memory that
// does not grow with them; --rewind dumps the picture, rewinds and dumps it again. A FILE of - is
// standard input. Warnings about records the plug-in could not handle go to stderr.
#include "app/commands.h"

#include <getopt.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/object_json.h"
#include "source/damage.h"
#include "source/input.h"
#include "source/pull.h"
#include "source/source.h"

namespace wmfcli {

namespace {

// Prints one pass; false when it counts as failed: with strict, cut short by a record that
// could not be handled. Without strict the objects before and after such a record are printed,
// with a warning naming the file, as render draws them.
bool dumpPass(Source &source, const std::string &path, const std::string &name,
              const wmfhost::JsonOptions &options, bool strict)
{
    HostServices *services = source.services();
    PullResult result = pullObjects(
        source.get(), services, strict,
        [&](GraphicObject *o) {
            // An image's rows go out as they come, however many there are.
            wmfhost::writeObjectJson(o, options, stdout);
            services->freeObject(services, o);
        },
        &source.facts());
    if (result.ended)
        fputs("{\"type\":\"GO_END\"}\n", stdout);
    nameFailedRecord(path, result);
    for (const std::string &warning : result.warnings)
        fprintf(stderr, "wmfsrc: warning: %s: %s\n", name.c_str(), warning.c_str());
    return !(strict && result.cutShort());
}

const char kUsage[] = "usage: wmfsrc dump [--rows] [--rewind] [--strict] FILE\n"
                      "  --rows    every image row\n"
                      "  --rewind  the picture, then again after a rewind\n"
                      "  --strict  stop at the first record that could not be handled\n";

} // namespace

int runDump(int argc, char **argv)
{
    wmfhost::JsonOptions options;
    bool rewind = false, strict = false;
    enum { kRows = 256, kRewind, kStrict };
    static const option kOptions[] = {{"rows", no_argument, nullptr, kRows},
                                      {"rewind", no_argument, nullptr, kRewind},
                                      {"strict", no_argument, nullptr, kStrict},
                                      {"help", no_argument, nullptr, 'h'},
                                      {}};
    for (int c; (c = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1;) {
        switch (c) {
        case kRows:
            options.rows = true;
            break;
        case kRewind:
            rewind = true;
            break;
        case kStrict:
            strict = true;
            break;
        case 'h':
            fputs(kUsage, stdout);
            return 0;
        default:
            fputs(kUsage, stderr);
            return 2;
        }
    }
    const std::vector<std::string> files(argv + optind, argv + argc);
    if (files.size() != 1) {
        fputs(kUsage, stderr);
        return 2;
    }
    Input input;
    std::string error;
    if (!openInput(files[0], input, error)) {
        fprintf(stderr, "wmfsrc dump: %s\n", error.c_str());
        return 1;
    }
    const std::string &path = input.path;
    Source source(path);
    if (!source.ok()) {
        fprintf(stderr, "wmfsrc: %s\n", input.shown(source.error()).c_str());
        return 1;
    }
    int status = dumpPass(source, path, files[0], options, strict) ? 0 : 1;
    if (rewind) {
        if (!source.rewind()) {
            fprintf(stderr, "wmfsrc: %s: the rewind failed\n", files[0].c_str());
            return 1;
        }
        if (!dumpPass(source, path, files[0], options, strict))
            status = 1;
    }
    return status;
}

} // namespace wmfcli
