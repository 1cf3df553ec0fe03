// The corpus: every metafile under tests/corpus/metafile opens (or is refused) without a crash
// or a leak, hands out the same objects as recorded in tests/corpus/digests.txt, in both builds
// and from both the tracked and the untracked host, and survives each of its allocations
// failing in turn. WMFSRC_UPDATE_DIGESTS=1 rewrites the record after an intended change of
// output.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "host/object_json.h"
#include "tests/support/harness.h"

namespace wmftest {
namespace {

const std::string kCorpus = WMFSRC_CORPUS_DIR;

std::vector<std::string> corpusFiles()
{
    std::vector<std::string> names;
    if (DIR *dir = opendir((kCorpus + "/metafile").c_str())) {
        while (dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

Bytes readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// FNV-1a over the JSON lines of every object of the picture, rows included, twice: the
// picture, then the picture again after a rewind.
std::string digest(wmfhost::Services &services, const Bytes &data)
{
    Session session(services, data);
    if (!session.open())
        return "refused";
    uint64_t h = 0xcbf29ce484222325ull;
    for (int pass = 0; pass < 2; ++pass) {
        for (;;) {
            Object object = session.next();
            const std::string line = object ? wmfhost::objectJson(object.get(), {true})
                                            : std::string("null");
            for (unsigned char c : line + "\n") {
                h ^= c;
                h *= 0x100000001b3ull;
            }
            if (!object || typeOf(object) == GO_END)
                break;
        }
        if (session.rewind(1) != 1)
            break;
    }
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::map<std::string, std::string> recordedDigests()
{
    std::map<std::string, std::string> digests;
    std::ifstream in(kCorpus + "/digests.txt");
    std::string name, value;
    while (in >> name >> value)
        digests[name] = value;
    return digests;
}

using CorpusTest = HostTest;

TEST_F(CorpusTest, ObjectDigestsAreStable)
{
    const std::vector<std::string> files = corpusFiles();
    ASSERT_GT(files.size(), 20u);
    const std::map<std::string, std::string> recorded = recordedDigests();
    std::map<std::string, std::string> now;
    for (const std::string &name : files) {
        SCOPED_TRACE(name);
        now[name] = digest(services, readFile(kCorpus + "/metafile/" + name));
        EXPECT_NE(now[name], "refused");
        EXPECT_EQ(services.liveBlocks(), 0u) << services.leakReport();
        // The untracked host serves from its pool by other paths; the objects must not differ.
        wmfhost::Services untracked(false);
        EXPECT_EQ(digest(untracked, readFile(kCorpus + "/metafile/" + name)), now[name]);
    }
    if (std::getenv("WMFSRC_UPDATE_DIGESTS")) {
        std::ofstream out(kCorpus + "/digests.txt");
        for (const auto &[name, value] : now)
            out << name << " " << value << "\n";
        return;
    }
    EXPECT_EQ(now, recorded) << "set WMFSRC_UPDATE_DIGESTS=1 after an intended change";
}

TEST_F(CorpusTest, EveryAllocationFailureIsReleased)
{
    for (const std::string &name : corpusFiles()) {
        SCOPED_TRACE(name);
        sweepAllocationFailures(services, readFile(kCorpus + "/metafile/" + name));
    }
}

} // namespace
} // namespace wmftest
