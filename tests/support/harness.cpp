// Drives the plug-in through its exported interface with the reference host.
#include "tests/support/harness.h"

#include <string.h>

#include <algorithm>

namespace wmftest {

// The session owns the stream that the source reads from, so the source has to be shut down before
// the stream goes; the destructor sees to that.
Session::Session(wmfhost::Services &services, Bytes data, wmfhost::StreamSwitches switches)
    : services_(services), stream_(std::move(data), switches)
{
    memset(&info_, 0, sizeof info_);
    info_.services = services.table();
    info_.servicesData = 0x5A5A1234;
}

Session::~Session()
{
    shutDown();
}

bool Session::open()
{
    src_ = startSrcWMF(stream_.table(), &info_);
    return src_ != nullptr;
}

Object Session::next()
{
    // A null result is wrapped as well, and the deleter skips it. The deleter holds the host's
    // service table and not the source, so pullPicture can return objects whose session has
    // already shut down.
    return Object(getWMFobject(src_), ObjectDeleter{services_.table()});
}

int32_t Session::rewind(int32_t mode)
{
    return header().rewind(src_, mode);
}

void Session::shutDown()
{
    if (src_)
        shutDownWMFsrc(src_);
    // Clearing the pointer lets a test shut down early: the destructor calls this again and then
    // finds nothing to release.
    src_ = nullptr;
}

std::vector<int32_t> Session::pullTypes(size_t limit)
{
    std::vector<int32_t> types;
    while (types.size() < limit) {
        // The object is freed at the end of each turn, while the code that stops the loop, 0 or
        // GO_END, still goes into the result.
        Object object = next();
        const int32_t type = wmfhost::objectType(object.get());
        types.push_back(type);
        if (type == 0 || type == GO_END)
            break;
    }
    return types;
}

std::vector<Object> Session::pullObjects(size_t limit)
{
    std::vector<Object> objects;
    while (objects.size() < limit) {
        objects.push_back(next());
        const int32_t type = typeOf(objects.back());
        if (type == 0 || type == GO_END)
            break;
    }
    return objects;
}

std::vector<int32_t> typesOf(const std::vector<Object> &objects)
{
    std::vector<int32_t> types;
    for (const Object &object : objects)
        types.push_back(typeOf(object));
    return types;
}

std::vector<Bytes> readRows(const ImageFields &image, size_t limit)
{
    // The reader takes a mutable pointer, so it works on a copy of the fields. The row buffer has
    // 16 extra bytes of 0xCD that show a write past rowBytes.
    ImageFields fields = image;
    std::vector<Bytes> rows;
    Bytes row(fields.rowBytes + 16, 0xCD);
    while (rows.size() < limit) {
        std::fill(row.begin(), row.end(), 0xCD);
        const int32_t after = fields.readRow(&fields, row.data());
        if (after < 0)
            break;
        EXPECT_TRUE(std::all_of(row.begin() + fields.rowBytes, row.end(), [](uint8_t b) {
            return b == 0xCD;
        })) << "a row reader wrote past rowBytes";
        rows.emplace_back(row.begin(), row.begin() + fields.rowBytes);
        // With a height of 3 the first row must return 2 and the last 0. Rows beyond the height
        // skip the check, as the unsigned subtraction would wrap.
        if (fields.height >= rows.size()) {
            EXPECT_EQ(uint32_t(after), fields.height - rows.size());
        }
    }
    return rows;
}

Dib patternDib()
{
    Dib dib;
    dib.width = dib.height = 8;
    dib.palette = {{0, 0, 0}, {255, 255, 255}};
    dib.pixels = paddedRows(std::vector<Bytes>(8, Bytes{0xAA}));
    return dib;
}

Metafile &patternBrush(Metafile &m, const Dib &dib, int style)
{
    return m.patternBrush(dibBytes(dib), style);
}

Metafile minimalPicture()
{
    Metafile m;
    m.rectangle(10, 10, 100, 50).eof();
    return m;
}

std::vector<Object> pullPicture(wmfhost::Services &services, Metafile picture)
{
    // The picture is passed by value, so the caller's metafile does not gain the end record.
    picture.eof();
    Session session(services, picture.bare());
    if (!session.open())
        return {};
    return session.pullObjects();
}

namespace {

void pullRewindPull(Session &session)
{
    if (!session.open())
        return;
    session.pullTypes();
    // Pulls on from the GO_END or null at which the first call stopped.
    session.pullTypes();
    session.rewind(1);
    session.pullTypes();
}

} // namespace

void sweepAllocationFailures(wmfhost::Services &services, const Bytes &data,
                             bool endsAtUndersizedRecord)
{
    const uint64_t before = services.allocationCount();
    uint64_t attempts;
    {
        Session session(services, data);
        ASSERT_TRUE(session.open());
        if (endsAtUndersizedRecord) {
            ASSERT_EQ(session.pullTypes().back(), 0);
        }
        ASSERT_EQ(session.pullTypes().back(), GO_END);
        session.shutDown();
        Session again(services, data);
        pullRewindPull(again);
        again.shutDown();
        // Both sessions are counted, so the loop below covers at least the allocations of one
        // pullRewindPull.
        attempts = services.allocationCount() - before;
    }
    ASSERT_EQ(services.liveBlocks(), 0u) << services.leakReport();
    for (uint64_t n = 1; n <= attempts; ++n) {
        SCOPED_TRACE(n);
        {
            Session session(services, data);
            services.failAllocation(n);
            pullRewindPull(session);
            session.shutDown();
            EXPECT_EQ(session.stream().counts().closes, session.stream().counts().opens);
        }
        // Disarms a failure number the run did not reach, before the next turn sets its own.
        services.failAllocation(0);
        EXPECT_EQ(services.liveBlocks(), 0u) << services.leakReport();
    }
}

} // namespace wmftest
