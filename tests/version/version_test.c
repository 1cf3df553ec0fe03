/* The version macros of the public header against the version the top-level CMakeLists.txt
 * declares in its project() line, read from the file itself. */
#include <stdio.h>
#include <string.h>

#include "wmfsrc/host.h"

/* Takes the path of CMakeLists.txt as its one argument, scans it for the project line and compares
   the three numbers there with the header's macros, both as numbers and as the version string.
   Exits with 0 on a match, 1 on a mismatch or a failed read of the version, and 2 on wrong usage. */
int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s CMakeLists.txt\n", argv[0]);
        return 2;
    }
    FILE *file = fopen(argv[1], "r");
    if (!file) {
        fprintf(stderr, "FAIL: cannot open %s\n", argv[1]);
        return 1;
    }
    char line[256];
    int major = -1, minor = -1, patch = -1;
    while (fgets(line, sizeof line, file))
        if (sscanf(line, "project(wmfsrc VERSION %d.%d.%d", &major, &minor, &patch) == 3)
            break;
    fclose(file);
    /* sscanf fills patch last, so it is still -1 unless some line gave all three numbers. */
    if (patch < 0) {
        fprintf(stderr, "FAIL: no project(wmfsrc VERSION M.m.p) line in %s\n", argv[1]);
        return 1;
    }
    char declared[64];
    snprintf(declared, sizeof declared, "%d.%d.%d", major, minor, patch);
    if (WMFSRC_VERSION_MAJOR != major || WMFSRC_VERSION_MINOR != minor ||
        WMFSRC_VERSION_PATCH != patch || strcmp(WMFSRC_VERSION_STRING, declared) != 0) {
        fprintf(stderr, "FAIL: the header says %d.%d.%d (\"%s\"), the project %s\n",
                WMFSRC_VERSION_MAJOR, WMFSRC_VERSION_MINOR, WMFSRC_VERSION_PATCH,
                WMFSRC_VERSION_STRING, declared);
        return 1;
    }
    printf("version %s\n", WMFSRC_VERSION_STRING);
    return 0;
}
