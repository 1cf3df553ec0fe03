// Drives the plug-in through its exported interface with the reference host: opens a metafile
// from memory, pulls objects, rewinds through the source header, shuts down. Every test that
// uses HostTest fails on a leak, a double free or any other misuse of the host's services.
#pragma once

#include <gtest/gtest.h>

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "host/services.h"
#include "host/streams.h"
#include "tests/support/metafile_builder.h"
#include "wmfsrc/host.h"

namespace wmftest {

// An object handed out by the plug-in, released through the host when it goes.
struct ObjectDeleter {
    HostServices *services;
    void operator()(GraphicObject *object) const
    {
        if (object)
            services->freeObject(services, object);
    }
};
using Object = std::unique_ptr<GraphicObject, ObjectDeleter>;

template <class Layout> const Layout &as(const Object &object)
{
    return *reinterpret_cast<const Layout *>(object.get());
}

inline int32_t typeOf(const Object &object)
{
    return wmfhost::objectType(object.get());
}
std::vector<int32_t> typesOf(const std::vector<Object> &objects);

// The objects of the given type, in order.
template <class Layout>
std::vector<const Layout *> objectsOf(const std::vector<Object> &objects, int32_t type)
{
    std::vector<const Layout *> found;
    for (const Object &object : objects)
        if (typeOf(object) == type)
            found.push_back(reinterpret_cast<const Layout *>(object.get()));
    return found;
}

// The RGB of a colour slot, as 0xRRGGBB.
inline uint32_t rgb(const ColorSlot &c)
{
    return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
}

// One source over a metafile held in memory.
class Session {
public:
    Session(wmfhost::Services &services, Bytes data, wmfhost::StreamSwitches switches = {});
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // startSrcWMF; true when the source opened.
    bool open();
    Object next();
    int32_t rewind(int32_t mode);
    void shutDown();

    // Pulls objects until GO_END, a null result or the limit, and returns their type codes,
    // 0 standing for a null result.
    std::vector<int32_t> pullTypes(size_t limit = 10000);
    // The same with the objects kept; the last is GO_END or null.
    std::vector<Object> pullObjects(size_t limit = 10000);

    WMFsrc *source() const { return src_; }
    const WMFsrcHeader &header() const { return *reinterpret_cast<const WMFsrcHeader *>(src_); }
    PictureInfo &info() { return info_; }
    wmfhost::MemoryStream &stream() { return stream_; }

private:
    wmfhost::Services &services_;
    wmfhost::MemoryStream stream_;
    PictureInfo info_;
    WMFsrc *src_ = nullptr;
};

class HostTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(services.leakReport(), ""); }

    wmfhost::Services services;
};

// A fixture over a table of cases, one test per case: TEST_P(Name, Case) with
// INSTANTIATE_TEST_SUITE_P(Fixture, Name, ::testing::ValuesIn(cases), caseName<Case>), so that
// a case that fails stops only itself and the output names it.
template <class Fixture, class Case> class CaseTest : public Fixture,
                                                      public ::testing::WithParamInterface<Case> {
};

// A case's name as the test's name gives it: the case's own, of letters, digits and '_'.
template <class Case> std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    return info.param.name;
}

// The rows an image's row reader delivers, in order, until it returns -1; each return value
// must count the rows still to come.
std::vector<Bytes> readRows(const ImageFields &image, size_t limit = 100000);

// A black-and-white 8 x 8 bitmap for pattern brushes.
Dib patternDib();

// A pattern brush of the bitmap, by default the one above.
Metafile &patternBrush(Metafile &m, const Dib &dib = patternDib(), int style = 5);

// A picture that opens: one rectangle, then META_EOF.
Metafile minimalPicture();

// Opens the picture, with META_EOF appended, and pulls every object; empty when it does not
// open.
std::vector<Object> pullPicture(wmfhost::Services &services, Metafile picture);

// Opens the metafile and pulls it whole, pulls on after the end or a failure, rewinds and pulls
// it again, then shuts down; first as it is, then with each allocation of that run failing in
// turn. Every run must leave nothing allocated and close the stream exactly when it opened it.
// The picture must end with GO_END or, when endsAtUndersizedRecord, with a null that the next
// call follows with GO_END.
void sweepAllocationFailures(wmfhost::Services &services, const Bytes &data,
                             bool endsAtUndersizedRecord = false);

} // namespace wmftest
