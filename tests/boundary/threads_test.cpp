// Sources on two threads at once: the plug-in keeps no global state, so two sources pulled side
// by side, each through its own host, hand out what each hands out alone. Built as a program of
// its own, so that scripts/hardening.sh runs it under ThreadSanitizer, which reports any memory
// the two threads share without order.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "host/object_json.h"
#include "tests/support/harness.h"

namespace wmftest {
namespace {

// The metafiles of the corpus and the samples, each as its bytes.
std::vector<Bytes> pictures()
{
    std::vector<std::string> paths;
    for (const std::string folder : {WMFSRC_CORPUS_DIR "/metafile", WMFSRC_SAMPLES_DIR})
        if (DIR *dir = opendir(folder.c_str())) {
            while (dirent *entry = readdir(dir))
                if (entry->d_name[0] != '.')
                    paths.push_back(folder + "/" + entry->d_name);
            closedir(dir);
        }
    std::sort(paths.begin(), paths.end());
    std::vector<Bytes> files;
    for (const std::string &path : paths) {
        std::ifstream in(path, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// Every object of the picture as JSON with its rows, calling on past nulls, then the same after
// a rewind: what a source hands out, compared whole.
std::string transcript(wmfhost::Services &services, const Bytes &data)
{
    Session session(services, data);
    if (!session.open())
        return "refused";
    std::string text;
    for (int pass = 0; pass < 2; ++pass) {
        int nulls = 0;
        for (;;) {
            Object object = session.next();
            if (!object) {
                text += "null\n";
                if (++nulls == 16)
                    break;
                continue;
            }
            text += wmfhost::objectJson(object.get(), {true}) + "\n";
            if (typeOf(object) == GO_END)
                break;
        }
        if (pass == 0 && !session.rewind(1))
            return text + "the rewind failed";
    }
    return text;
}

// Each thread pulls every picture in its own order, rounds times, through a host of its own,
// and counts the transcripts that differ from the one of the picture pulled alone.
TEST(ThreadsTest, TwoSourcesPulledFromTwoThreadsHandOutWhatEachDoesAlone)
{
    const std::vector<Bytes> files = pictures();
    ASSERT_GT(files.size(), 10u);
    std::vector<std::string> alone;
    {
        wmfhost::Services services;
        for (const Bytes &file : files)
            alone.push_back(transcript(services, file));
        ASSERT_EQ(services.leakReport(), "");
    }

    constexpr int kRounds = 20;
    std::atomic<int> ready{0};
    struct Outcome {
        int differing = 0;
        std::string firstDifference;
        std::string leaks;
    } outcomes[2];
    const auto pull = [&](int which) {
        wmfhost::Services services;
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();
        for (int round = 0; round < kRounds; ++round)
            for (size_t n = 0; n < files.size(); ++n) {
                // The second thread goes backwards, so the two meet every kind of picture.
                const size_t i = which == 0 ? n : files.size() - 1 - n;
                if (transcript(services, files[i]) != alone[i] && outcomes[which].differing++ == 0)
                    outcomes[which].firstDifference = "picture " + std::to_string(i);
            }
        outcomes[which].leaks = services.leakReport();
    };
    std::thread first(pull, 0), second(pull, 1);
    first.join();
    second.join();
    for (const Outcome &outcome : outcomes) {
        EXPECT_EQ(outcome.differing, 0) << outcome.firstDifference;
        EXPECT_EQ(outcome.leaks, "");
    }
}

} // namespace
} // namespace wmftest
