// wmfsrc dump: the object stream of one metafile as JSON Lines, one object per line in the
// order the host receives them. --rows prints every image row; --rewind dumps the picture,
// rewinds and dumps it again. Warnings about records the plug-in could not handle go to stderr.
#include "commands.h"

#include <stdio.h>
#include <string.h>

#include "host/object_json.h"
#include "pull.h"
#include "source.h"

namespace wmfcli {

namespace {

void dumpPass(Source &source, const wmfhost::JsonOptions &options, bool strict, int &status)
{
    HostServices *services = source.services();
    const PullResult result = pullObjects(source.get(), services, strict, [&](GraphicObject *o) {
        const std::string line = wmfhost::objectJson(o, options);
        fwrite(line.data(), 1, line.size(), stdout);
        fputc('\n', stdout);
        services->freeObject(services, o);
    });
    if (result.ended)
        fputs("{\"type\":\"GO_END\"}\n", stdout);
    for (const std::string &warning : result.warnings)
        fprintf(stderr, "wmfsrc: warning: %s\n", warning.c_str());
    if (!result.ended)
        status = 1;
}

} // namespace

int runDump(const std::vector<std::string> &args)
{
    wmfhost::JsonOptions options;
    bool rewind = false, strict = false;
    std::vector<std::string> files;
    for (const std::string &arg : args) {
        if (arg == "--rows")
            options.rows = true;
        else if (arg == "--rewind")
            rewind = true;
        else if (arg == "--strict")
            strict = true;
        else if (arg.size() > 1 && arg[0] == '-') {
            fprintf(stderr, "wmfsrc dump: unknown option '%s'\n", arg.c_str());
            return 2;
        } else
            files.push_back(arg);
    }
    if (files.size() != 1) {
        fprintf(stderr, "usage: wmfsrc dump [--rows] [--rewind] [--strict] FILE\n");
        return 2;
    }
    Source source(files[0]);
    if (!source.ok()) {
        fprintf(stderr, "wmfsrc: %s\n", source.error().c_str());
        return 1;
    }
    int status = 0;
    dumpPass(source, options, strict, status);
    if (rewind) {
        if (!source.rewind()) {
            fprintf(stderr, "wmfsrc: %s: the rewind failed\n", files[0].c_str());
            return 1;
        }
        dumpPass(source, options, strict, status);
    }
    return status;
}

} // namespace wmfcli
