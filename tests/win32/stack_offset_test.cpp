// The DLL entered from stacks that are not 16-byte aligned. Windows promises only 4 bytes at a
// call, so startSrcWMF, getWMFobject, the rewind, an image's row reader and shutDownWMFsrc must
// give the objects of an ordinary call whatever the stack's alignment when they are entered;
// each must also leave its arguments for the caller to pop, as the C calling convention does.
// i686 Windows only: the System V i386 ABI promises 16 bytes, and code may rely on it there.
#include <gtest/gtest.h>

#include <stdint.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/object_json.h"
#include "tests/support/harness.h"

// Calls entry(first, second) with the stack pointer `offset` bytes past a multiple of 16 at
// the call instruction, and keeps in calleePopped the bytes of arguments the entry took off the
// stack itself: 0 for the C calling convention, where the caller pops them (and an entry of one
// argument ignores the second).
extern "C" uintptr_t callAtStackOffset(const void *entry, uintptr_t first, uintptr_t second,
                                       uint32_t offset) __asm__("wmf_callAtStackOffset");
uint32_t calleePopped __asm__("wmf_calleePopped") = 0;
// The stack pointer at the call instruction that reached it.
extern "C" uintptr_t stackAtCall(uintptr_t, uintptr_t) __asm__("wmf_stackAtCall");
// A callee that pops its own arguments, as a stdcall export would.
extern "C" __attribute__((stdcall))
uintptr_t popsItsArguments(uintptr_t, uintptr_t) __asm__("wmf_popsItsArguments");

// The frame leaves 64 bytes below the caller's stack pointer, enough for the realignment, the
// offset and both arguments; %ebx, saved for the caller, holds the stack pointer of the call.
__asm__(R"(
    .text
wmf_callAtStackOffset:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    subl $64, %esp
    andl $-16, %esp
    addl 20(%ebp), %esp
    movl 12(%ebp), %eax
    movl %eax, (%esp)
    movl 16(%ebp), %eax
    movl %eax, 4(%esp)
    movl %esp, %ebx
    call *8(%ebp)
    movl %esp, %ecx
    subl %ebx, %ecx
    movl %ecx, wmf_calleePopped
    leal -4(%ebp), %esp
    popl %ebx
    popl %ebp
    ret
wmf_stackAtCall:
    leal 4(%esp), %eax
    ret
wmf_popsItsArguments:
    xorl %eax, %eax
    ret $8
)");
namespace wmftest {
namespace {

const std::string kSamples = WMFSRC_SAMPLES_DIR;
const char *const kSampleNames[] = {"bitmap.wmf",           "pattern-region-clip.wmf",
                                    "shapes-placeable.wmf", "shapes.eps",
                                    "shapes.wmf",           "text.wmf"};
// Bytes past 16-byte alignment at the call; 0, the alignment a compiler keeps, for contrast.
constexpr uint32_t kOffsets[] = {4, 8, 12, 0};

Bytes readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

template <class Function> const void *entry(Function *function)
{
    return reinterpret_cast<const void *>(function);
}
template <class T> uintptr_t word(T *pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

// Every call into the plug-in made from a stack `offset` bytes past 16-byte alignment.
struct OffsetCalls {
    uint32_t offset;

    uintptr_t operator()(const void *function, uintptr_t first, uintptr_t second = 0) const
    {
        const uintptr_t result = callAtStackOffset(function, first, second, offset);
        EXPECT_EQ(calleePopped, 0u) << "an entry of the DLL is not cdecl";
        return result;
    }
};

// The row reader of the image being read, entered through the offset stack in its place.
struct RowDetour {
    static inline int32_t (*plugInReader)(ImageFields *, uint8_t *) = nullptr;
    static inline OffsetCalls calls{0};
    static inline int entered = 0;

    static int32_t readRow(ImageFields *image, uint8_t *row)
    {
        ++entered;
        return static_cast<int32_t>(calls(entry(plugInReader), word(image), word(row)));
    }
};

// The picture's objects as JSON lines, rows included, then again after a rewind.
std::vector<std::string> objectLines(wmfhost::Services &services, const Bytes &data,
                                     OffsetCalls calls)
{
    wmfhost::MemoryStream stream(data);
    PictureInfo info{};
    info.services = services.table();
    WMFsrc *src = reinterpret_cast<WMFsrc *>(
        calls(entry(&startSrcWMF), word(stream.table()), word(&info)));
    if (!src)
        return {"refused"};
    const WMFsrcHeader &header = *reinterpret_cast<const WMFsrcHeader *>(src);
    std::vector<std::string> lines;
    for (int pass = 0; pass < 2; ++pass) {
        for (;;) {
            GraphicObject *object = reinterpret_cast<GraphicObject *>(
                calls(entry(header.getObject), word(src)));
            if (!object) {
                lines.push_back("null");
                break;
            }
            const int32_t type = wmfhost::objectType(object);
            ImageFields *image = type == GO_IMAGE ? &reinterpret_cast<GoImage *>(object)->image
                                                  : nullptr;
            if (image && image->readRow) {
                RowDetour::plugInReader = image->readRow;
                RowDetour::calls = calls;
                image->readRow = RowDetour::readRow;
            }
            lines.push_back(wmfhost::objectJson(object, {true}));
            if (image && image->readRow == RowDetour::readRow)
                image->readRow = RowDetour::plugInReader;
            services.table()->freeObject(services.table(), object);
            if (type == GO_END)
                break;
        }
        lines.push_back("rewind " + std::to_string(static_cast<int32_t>(
                                        calls(entry(header.rewind), word(src), 1))));
    }
    calls(entry(header.shutDown), word(src));
    return lines;
}

TEST(StackOffsetTest, TheCallerSetsTheOffsetAndSeesWhatTheCalleePops)
{
    for (uint32_t offset : kOffsets) {
        EXPECT_EQ(callAtStackOffset(entry(&stackAtCall), 0, 0, offset) % 16, offset);
        EXPECT_EQ(calleePopped, 0u);
        callAtStackOffset(entry(&popsItsArguments), 0, 0, offset);
        EXPECT_EQ(calleePopped, 8u);
    }
}

using StackOffsetHostTest = HostTest;

TEST_F(StackOffsetHostTest, EveryEntryGivesTheSameObjectsFromEveryOffset)
{
    for (const char *name : kSampleNames) {
        SCOPED_TRACE(name);
        const Bytes data = readFile(kSamples + "/" + name);
        ASSERT_FALSE(data.empty());
        // The ordinary calls of a host, as the compiler aligns them.
        std::vector<std::string> ordinary;
        {
            Session session(services, data);
            ASSERT_TRUE(session.open());
            for (int pass = 0; pass < 2; ++pass) {
                for (Object object = session.next();; object = session.next()) {
                    ordinary.push_back(object ? wmfhost::objectJson(object.get(), {true})
                                              : std::string("null"));
                    if (!object || typeOf(object) == GO_END)
                        break;
                }
                ordinary.push_back("rewind " + std::to_string(session.rewind(1)));
            }
        }
        ASSERT_GT(ordinary.size(), 4u);
        for (uint32_t offset : kOffsets) {
            SCOPED_TRACE("stack offset " + std::to_string(offset));
            EXPECT_EQ(objectLines(services, data, OffsetCalls{offset}), ordinary);
            EXPECT_EQ(services.leakReport(), "");
        }
    }
    // bitmap.wmf's image rows came through the offset stack.
    EXPECT_GT(RowDetour::entered, 0);
}

} // namespace
} // namespace wmftest
