// The scratch folder of a test: made with mkdtemp under /tmp, removed with everything in it.
#include "tests/support/scratch_folder.h"

#include <stdlib.h>

#include <fstream>

namespace wmftest {

void ScratchFolderTest::SetUp()
{
    char pattern[] = "/tmp/wmfsrc_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
}

void ScratchFolderTest::TearDown()
{
    if (getenv("WMFSRC_KEEP_SCRATCH"))
        return;
    const std::string command = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(system(command.c_str()), 0);
}

std::string ScratchFolderTest::write(const std::string &name, const Bytes &bytes) const
{
    std::ofstream(path(name), std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return path(name);
}

} // namespace wmftest
