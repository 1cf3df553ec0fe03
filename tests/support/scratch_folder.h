// A test fixture with a scratch folder of its own for each test, removed after it: for the
// converter's tests, which read and write files.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/metafile_builder.h"

namespace wmftest {

class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    // A file of the bytes in the folder; its path.
    std::string write(const std::string &name, const Bytes &bytes) const;

    std::string dir_;
};

} // namespace wmftest
