// Inputs that once made the reader fail badly, each named after its fault: driven through the
// plug-in as the fuzz targets drive theirs (every object, every image row, a rewind, again),
// they must end with nothing leaked, nothing misused and no sanitizer report.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/drive.h"

namespace {

const std::string kRegressions = WMFSRC_REGRESSIONS_DIR;

TEST(Regressions, EveryRecordedInputIsHandled)
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(kRegressions.c_str())) {
        while (dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    ASSERT_FALSE(names.empty());
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        std::ifstream in(kRegressions + "/" + name, std::ios::binary);
        const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), {}};
        // Aborts, with the host's report, on a leak or a misuse of the services.
        wmffuzz::driveMetafile(data);
    }
}

} // namespace
