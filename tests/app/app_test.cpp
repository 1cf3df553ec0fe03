// The units behind wmfsrc render, without the command line: the arguments read into RenderArgs,
// the jobs planned from them, the text a worker reports in, the order files are handed out and
// the worker pool itself, run with a stand-in for the renderer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/colours.h"
#include "app/jobs.h"
#include "app/render_args.h"
#include "app/reports.h"
#include "app/workers.h"
#include "tests/support/scratch_folder.h"

namespace wmftest {
namespace {

using wmfcli::ImageFormat;
using wmfcli::Job;
using wmfcli::RenderArgs;
using wmfcli::Report;

// Parses the arguments after "wmfsrc render" afresh: getopt_long keeps its place between calls.
int parse(std::vector<std::string> args, RenderArgs &r, std::string &message)
{
    args.insert(args.begin(), "wmfsrc render");
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    optind = 0;
    opterr = 0; // its complaints about unknown options are not under test
    return wmfcli::parseRenderArgs(int(args.size()), argv.data(), r, message);
}

TEST(RenderArgsTest, AcceptedValuesLandInTheOptions)
{
    struct Case {
        std::vector<std::string> args;
        std::function<bool(const RenderArgs &)> holds;
    } cases[] = {
        {{"a.wmf", "-o", "out.png"},
         [](const RenderArgs &r) {
             return r.options.dpi == 96 && r.options.width == 0 && r.jobs == 0 &&
                    r.format == ImageFormat::Png && std::string(r.extension) == "png";
         }},
        {{"a.wmf", "-o", "out", "b.wmf"},
         [](const RenderArgs &r) {
             return r.inputs == std::vector<std::string>{"a.wmf", "b.wmf"} && r.output == "out";
         }},
        {{"a.wmf", "--output=out.png", "--dpi=150.5"},
         [](const RenderArgs &r) { return r.options.dpi == 150.5; }},
        {{"a.wmf", "-o", "o.png", "-d", "9600"},
         [](const RenderArgs &r) { return r.options.dpi == 9600; }},
        {{"a.wmf", "-o", "o.png", "-w", "32767", "-H1"},
         [](const RenderArgs &r) { return r.options.width == 32767 && r.options.height == 1; }},
        {{"a.wmf", "-o", "o.png", "--height", "32767"},
         [](const RenderArgs &r) { return r.options.height == 32767; }},
        {{"a.wmf", "-o", "o", "-j", "1024"}, [](const RenderArgs &r) { return r.jobs == 1024; }},
        {{"a.wmf", "-o", "o", "--jobs=1"}, [](const RenderArgs &r) { return r.jobs == 1; }},
        {{"a.wmf", "-o", "o.png", "--max-memory", "2M"},
         [](const RenderArgs &r) { return r.options.maxMemory == uint64_t(2) << 20; }},
        {{"a.wmf", "-o", "o.png", "--max-memory=1k"},
         [](const RenderArgs &r) { return r.options.maxMemory == 1024; }},
        {{"a.wmf", "-o", "o", "-f", "svg"},
         [](const RenderArgs &r) {
             return r.format == ImageFormat::Svg && std::string(r.extension) == "svg";
         }},
        {{"a.wmf", "-o", "o", "--format=pdf"},
         [](const RenderArgs &r) {
             return r.format == ImageFormat::Pdf && std::string(r.extension) == "pdf";
         }},
        {{"a.wmf", "-o", "o.png", "--bounds=objects", "--hairlines", "pixel", "--strict"},
         [](const RenderArgs &r) {
             return r.options.boundsByObjects && r.options.pixelHairlines && r.options.strict;
         }},
        {{"a.wmf", "-o", "o.png", "--background", "#FF8000"},
         [](const RenderArgs &r) {
             const wmfcli::Background &b = r.options.background;
             return b.painted && b.red == 1 && b.green == 128.0 / 255 && b.blue == 0;
         }},
        {{"a.wmf", "-o", "o.png", "--background", "none"},
         [](const RenderArgs &r) { return !r.options.background.painted; }},
        // Without -o each output goes beside its input.
        {{"a.wmf"},
         [](const RenderArgs &r) {
             return r.output.empty() && !r.quiet && !r.formatGiven && !r.dpiGiven &&
                    !r.backgroundGiven;
         }},
        {{"a.wmf", "-q", "-f", "svg", "-d", "72", "--background", "black"},
         [](const RenderArgs &r) {
             return r.quiet && r.formatGiven && r.dpiGiven && r.backgroundGiven;
         }},
        {{"a.wmf", "--quiet"}, [](const RenderArgs &r) { return r.quiet; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        RenderArgs r;
        std::string message;
        EXPECT_EQ(parse(c.args, r, message), 0) << message;
        EXPECT_TRUE(c.holds(r));
    }
}

TEST(RenderArgsTest, RefusalsNameTheOptionAndWhatWouldDo)
{
    struct Case {
        std::vector<std::string> args;
        const char *message; // after "wmfsrc render: "
    } cases[] = {
        {{"--dpi", "0"}, "--dpi: 0 is not a resolution; give 1 to 9600"},
        {{"-d", "9600.5"}, "--dpi: 9600.5 is not a resolution; give 1 to 9600"},
        {{"--dpi=96dpi"}, "--dpi: 96dpi is not a resolution; give 1 to 9600"},
        {{"-w", "32768"}, "--width: 32768 is not a width in pixels; give 1 to 32767"},
        {{"-w", "0"}, "--width: 0 is not a width in pixels; give 1 to 32767"},
        {{"-H", "1.5"}, "--height: 1.5 is not a height in pixels; give 1 to 32767"},
        {{"--height="}, "--height:  is not a height in pixels; give 1 to 32767"},
        {{"-j", "1025"}, "-j: 1025 is not a number of workers; give 1 to 1024"},
        {{"--jobs", "0"}, "-j: 0 is not a number of workers; give 1 to 1024"},
        {{"--max-memory", "1023"},
         "--max-memory: 1023 is not a memory size; give 1K or more, a number of bytes with K, M "
         "or G"},
        {{"--max-memory", "5T"},
         "--max-memory: 5T is not a memory size; give 1K or more, a number of bytes with K, M or "
         "G"},
        {{"-f", "gif"}, "--format: gif is not a format; give png, svg or pdf"},
        {{"--bounds", "page"}, "--bounds: page is not a frame; give frame or objects"},
        {{"--hairlines", "thin"}, "--hairlines: thin is not a line rule; give exact or pixel"},
        {{"--background", "reddish"},
         "--background: reddish is not a colour; give a CSS colour name, #rgb, #rrggbb or "
         "transparent"},
        {{"--background", "#12345g"},
         "--background: #12345g is not a colour; give a CSS colour name, #rgb, #rrggbb or "
         "transparent"},
        {{"--background", "#1234"},
         "--background: #1234 is not a colour; give a CSS colour name, #rgb, #rrggbb or "
         "transparent"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args{"a.wmf", "-o", "o.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RenderArgs r;
        std::string message;
        EXPECT_EQ(parse(args, r, message), 2);
        EXPECT_EQ(message, std::string("wmfsrc render: ") + c.message + "\n");
    }
}

TEST(RenderArgsTest, UsageErrorsGiveTheUsageAndHelpGivesItForStandardOutput)
{
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"-o", "o.png"}, 2},
        {{"-q"}, 2},
        {{}, 2},
        {{"--frobnicate", "a.wmf", "-o", "o.png"}, 2},
        {{"a.wmf", "-o"}, 2},
        {{"--help"}, -1},
        {{"a.wmf", "-o", "o.png", "-h"}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        RenderArgs r;
        std::string message;
        EXPECT_EQ(parse(c.args, r, message), c.status);
        EXPECT_EQ(message, wmfcli::renderUsage());
    }
}

TEST(RenderArgsTest, UsageShowsEachRange)
{
    const std::string usage = wmfcli::renderUsage();
    EXPECT_EQ(usage.rfind("usage: wmfsrc render FILE... [-o OUT] [options]\n", 0), 0u);
    for (const char *line : {
             "  -d, --dpi N              pixels to the inch of a PNG, 1 to 9600 (96)\n",
             "  -w, --width N            fit the picture into N pixels wide, 1 to 32767; an SVG's "
             "or\n",
             "  -H, --height N           fit the picture into N pixels high, 1 to 32767\n",
             "  -j, --jobs N             worker processes for several inputs, 1 to 1024\n",
         })
        EXPECT_NE(usage.find(line), std::string::npos) << line;
    // The whole text is there, up to its last line.
    const std::string last = "  -h, --help               this text\n";
    ASSERT_GT(usage.size(), last.size());
    EXPECT_EQ(usage.substr(usage.size() - last.size()), last);
}

// CSS's colours: its names in any case, both hexadecimal forms, transparent; nothing else.
TEST(ColourTest, CssNamesAndHexadecimalFormsAndTransparent)
{
    struct Case {
        const char *text;
        bool taken;
        wmfcli::Background want;
    } cases[] = {
        {"rebeccapurple", true, {true, 102.0 / 255, 51.0 / 255, 153.0 / 255}},
        {"Gray", true, {true, 128.0 / 255, 128.0 / 255, 128.0 / 255}},
        {"grey", true, {true, 128.0 / 255, 128.0 / 255, 128.0 / 255}},
        {"GREEN", true, {true, 0, 128.0 / 255, 0}},
        {"aliceblue", true, {true, 240.0 / 255, 248.0 / 255, 1}},
        {"yellowgreen", true, {true, 154.0 / 255, 205.0 / 255, 50.0 / 255}},
        {"#f80", true, {true, 1, 136.0 / 255, 0}},
        {"#A1b2C3", true, {true, 161.0 / 255, 178.0 / 255, 195.0 / 255}},
        {"transparent", true, {false, 1, 1, 1}},
        {"none", true, {false, 1, 1, 1}},
        {"", false, {}},
        {"#", false, {}},
        {"#ff", false, {}},
        {"#ffff", false, {}},
        {"#fffffff", false, {}},
        {"#ggg", false, {}},
        {"f80", false, {}},
        {"red ", false, {}},
        {"darkgrey1", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        wmfcli::Background got{true, -1, -1, -1};
        ASSERT_EQ(wmfcli::parseColour(c.text, got), c.taken);
        if (!c.taken)
            continue;
        EXPECT_EQ(got.painted, c.want.painted);
        EXPECT_DOUBLE_EQ(got.red, c.want.red);
        EXPECT_DOUBLE_EQ(got.green, c.want.green);
        EXPECT_DOUBLE_EQ(got.blue, c.want.blue);
    }
}

// A scratch folder of its own, which is also TMPDIR: the copies of standard input and the files
// on their way to standard output are made there.
class ScratchTest : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        const char *tmpdir = getenv("TMPDIR");
        hadTmpdir_ = tmpdir != nullptr;
        if (tmpdir)
            tmpdir_ = tmpdir;
        setenv("TMPDIR", dir_.c_str(), 1);
    }
    void TearDown() override
    {
        if (hadTmpdir_)
            setenv("TMPDIR", tmpdir_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        ScratchFolderTest::TearDown();
    }
    // A file of the bytes, its folders made; its path.
    std::string write(const std::string &name, const std::string &bytes) const
    {
        for (size_t slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1))
            mkdir(path(name.substr(0, slash)).c_str(), 0777);
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    bool isFolder(const std::string &name) const
    {
        struct stat st;
        return stat(path(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

private:
    bool hadTmpdir_ = false;
    std::string tmpdir_;
};

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Standard input read from a file for as long as it lives.
class StandardInputFrom {
public:
    explicit StandardInputFrom(const std::string &path)
        : saved_(dup(STDIN_FILENO)), file_(open(path.c_str(), O_RDONLY))
    {
        dup2(file_, STDIN_FILENO);
    }
    ~StandardInputFrom()
    {
        dup2(saved_, STDIN_FILENO);
        close(saved_);
        close(file_);
    }

private:
    int saved_, file_;
};

class PlanJobsTest : public ScratchTest {
protected:
    int plan(const std::vector<std::string> &inputs, const std::string &output,
             std::vector<Job> &jobs, std::string &message, const char *format = "png")
    {
        RenderArgs r;
        r.inputs = inputs;
        r.output = output;
        r.extension = format;
        wmfcli::formatFromPath(std::string("x.") + format, r.format);
        return wmfcli::planJobs(r, jobs, message);
    }
};

TEST_F(PlanJobsTest, OneInputGoesToTheFileItNamesOrIntoAFolder)
{
    std::vector<Job> jobs;
    std::string message;
    ASSERT_EQ(plan({"a/x.wmf"}, path("one.SVG"), jobs, message), 0) << message;
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].input.named, "a/x.wmf");
    EXPECT_EQ(jobs[0].input.path, "a/x.wmf");
    EXPECT_EQ(jobs[0].output, path("one.SVG"));
    EXPECT_EQ(jobs[0].format, ImageFormat::Svg);

    mkdir(path("folder").c_str(), 0777);
    jobs.clear();
    ASSERT_EQ(plan({"a/x.wmf"}, path("folder"), jobs, message, "pdf"), 0) << message;
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].output, path("folder/x.pdf"));
    EXPECT_EQ(jobs[0].format, ImageFormat::Pdf);
}

TEST_F(PlanJobsTest, SeveralInputsGoIntoAFolderMadeWithItsParents)
{
    std::vector<Job> jobs;
    std::string message;
    ASSERT_EQ(plan({"a/x.wmf", "y.WMF", ".hidden", "noextension"}, path("made/below"), jobs,
                   message, "svg"),
              0)
        << message;
    EXPECT_TRUE(isFolder("made/below"));
    std::vector<std::string> outputs;
    for (const Job &job : jobs) {
        outputs.push_back(job.output);
        EXPECT_EQ(job.format, ImageFormat::Svg);
    }
    EXPECT_EQ(outputs, (std::vector<std::string>{path("made/below/x.svg"), path("made/below/y.svg"),
                                                 path("made/below/.hidden.svg"),
                                                 path("made/below/noextension.svg")}));
}

TEST_F(PlanJobsTest, RefusedArgumentsSayWhyAndMakeNothing)
{
    write("file", "");
    struct Case {
        std::vector<std::string> inputs;
        std::string output;
        int status;
        std::string message;
    } cases[] = {
        {{"x.wmf"},
         "out.txt",
         2,
         "wmfsrc render: out.txt: name the output .png, .svg or .pdf, or a folder\n"},
        {{"x.wmf", "y.wmf"},
         path("out.png"),
         2,
         "wmfsrc render: " + path("out.png") + ": several inputs need a folder for -o\n"},
        {{"x.wmf", "y.wmf"},
         "-",
         2,
         "wmfsrc render: several inputs cannot all go to standard output\n"},
        {{"-", "x.wmf", "-"},
         path("out"),
         2,
         "wmfsrc render: standard input (-) can be read only once\n"},
        {{"x.wmf", "y.wmf"},
         path("file/out"),
         1,
         "wmfsrc render: " + path("file/out") + ": Not a directory\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output);
        std::vector<Job> jobs;
        std::string message;
        EXPECT_EQ(plan(c.inputs, c.output, jobs, message), c.status);
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(jobs.empty());
    }
    EXPECT_FALSE(isFolder("out.png"));
    EXPECT_FALSE(isFolder("out"));
}

TEST_F(PlanJobsTest, StandardOutputTakesOneInputInTheFormatThroughAFile)
{
    std::vector<Job> jobs;
    std::string message;
    ASSERT_EQ(plan({"x.wmf"}, "-", jobs, message, "svg"), 0) << message;
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].format, ImageFormat::Svg);
    EXPECT_EQ(jobs[0].output.rfind(dir_ + "/", 0), 0u) << jobs[0].output;
    EXPECT_EQ(jobs[0].output.substr(jobs[0].output.size() - 4), ".svg");
    struct stat st;
    EXPECT_EQ(stat(jobs[0].output.c_str(), &st), 0);
}

// Names are numbered from 2 in input order, and a number never lands on a name that is taken,
// whether by a number or by an input's own name.
TEST_F(PlanJobsTest, InputsOfOneNameAreNumberedWithoutTakingAnotherOutput)
{
    struct Case {
        std::vector<std::string> inputs;
        std::vector<std::string> names;
    } cases[] = {
        {{"a/x.wmf", "b/x.wmf", "c/x.wmf"}, {"x", "x-2", "x-3"}},
        {{"a/x.wmf", "b/x.emf", "y.wmf"}, {"x", "x-2", "y"}},
        {{"a/x.wmf", "b/x.wmf", "c/x-2.wmf"}, {"x", "x-2", "x-2-2"}},
        {{"c/x-2.wmf", "a/x.wmf", "b/x.wmf"}, {"x-2", "x", "x-3"}},
        {{"a/x.wmf", "c/x-2.wmf", "b/x.wmf", "d/x.wmf"}, {"x", "x-2", "x-3", "x-4"}},
        {{"a/x.wmf", "b/x.wmf", "x-2", "x-2.wmf"}, {"x", "x-2", "x-2-2", "x-2-3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.inputs));
        std::vector<Job> jobs;
        std::string message;
        ASSERT_EQ(plan(c.inputs, path("out"), jobs, message), 0) << message;
        std::vector<std::string> names;
        for (const Job &job : jobs)
            names.push_back(job.output);
        std::vector<std::string> want;
        for (const std::string &name : c.names)
            want.push_back(path("out/" + name + ".png"));
        EXPECT_EQ(names, want);
    }
}

// Without an output each input's goes into its own folder, numbered only against the outputs of
// that folder, however its path spells it.
TEST_F(PlanJobsTest, WithoutAnOutputEachGoesBesideItsInput)
{
    for (const char *name : {"a/x.wmf", "b/x.wmf", "a/x.wmz", "a/y.wmf"})
        write(name, "");
    std::vector<Job> jobs;
    std::string message;
    ASSERT_EQ(plan({path("a/x.wmf"), path("b/x.wmf"), path("a/./x.wmz"), path("a//y.wmf")}, "",
                   jobs, message, "svg"),
              0)
        << message;
    std::vector<std::string> outputs;
    for (const Job &job : jobs) {
        outputs.push_back(job.output);
        EXPECT_EQ(job.format, ImageFormat::Svg);
    }
    EXPECT_EQ(outputs, (std::vector<std::string>{path("a/x.svg"), path("b/x.svg"),
                                                 path("a/./x-2.svg"), path("a/y.svg")}));
}

// A trailing slash makes a folder of the output, also for one input, and the paths in it have one
// slash before the name.
TEST_F(PlanJobsTest, ATrailingSlashIsAFolderForOneInput)
{
    for (const char *folder : {"made/", "twice//"}) {
        SCOPED_TRACE(folder);
        std::vector<Job> jobs;
        std::string message;
        ASSERT_EQ(plan({"a/x.wmf"}, path(folder), jobs, message), 0) << message;
        ASSERT_EQ(jobs.size(), 1u);
        const std::string name = std::string(folder).substr(0, std::string(folder).find('/'));
        EXPECT_EQ(jobs[0].output, path(name + "/x.png"));
        EXPECT_TRUE(isFolder(name));
    }
    // An existing folder named like an image is a folder.
    mkdir(path("pictures.png").c_str(), 0777);
    std::vector<Job> jobs;
    std::string message;
    ASSERT_EQ(plan({"a/x.wmf"}, path("pictures.png"), jobs, message), 0) << message;
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].output, path("pictures.png/x.png"));
}

// No output is planned over an input, whether it is named by the same path, another spelling of
// it, or a hard link; nothing is made then.
TEST_F(PlanJobsTest, AnOutputOverAnInputIsRefused)
{
    write("m.png", "a metafile named like an image");
    write("in/h.wmf", "");
    ASSERT_EQ(link(path("in/h.wmf").c_str(), path("h.png").c_str()), 0);
    struct Case {
        std::vector<std::string> inputs;
        std::string output;
        std::string refused; // the output named in the message
    } cases[] = {
        {{path("m.png")}, "", path("m.png")},
        {{path("m.png")}, path("in/../m.png"), path("in/../m.png")},
        {{"x.wmf", path("m.png")}, dir_, dir_ + "/m.png"},
        {{path("in/h.wmf")}, dir_ + "/", dir_ + "/h.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.inputs) + " -o " + c.output);
        std::vector<Job> jobs;
        std::string message;
        EXPECT_EQ(plan(c.inputs, c.output, jobs, message), 2);
        EXPECT_EQ(message, "wmfsrc render: " + c.refused + ": the output of " + c.inputs.back() +
                               " would be written over an input; name another with -o\n");
        EXPECT_TRUE(jobs.empty());
    }
    EXPECT_EQ(readFile(path("m.png")), "a metafile named like an image");
}

// Options that contradict the output's format or do nothing in it, and those that do not.
TEST(NeedlessOptionsTest, AreRefusedByName)
{
    struct Case {
        std::vector<std::string> args; // after "wmfsrc render a.wmf"
        ImageFormat format;            // of the output
        const char *refusal;           // after "wmfsrc render: ", or null
    } cases[] = {
        {{"-f", "svg", "-o", "x.png"}, ImageFormat::Png, "-f svg contradicts -o x.png, a PNG"},
        {{"-f", "png", "-o", "x.svg"}, ImageFormat::Svg, "-f png contradicts -o x.svg, an SVG"},
        {{"-f", "png", "-o", "x.png"}, ImageFormat::Png, nullptr},
        {{"-f", "pdf", "-o", "out/"}, ImageFormat::Pdf, nullptr},
        {{"--dpi", "150", "-w", "10"},
         ImageFormat::Png,
         "--dpi does nothing beside --width or --height, which set the pixels"},
        {{"--dpi", "96", "-H", "10"},
         ImageFormat::Png,
         "--dpi does nothing beside --width or --height, which set the pixels"},
        {{"--dpi", "150"}, ImageFormat::Png, nullptr},
        {{"--dpi", "150"},
         ImageFormat::Svg,
         "--dpi does nothing in an SVG, which has no pixels; --width or --height set its page"},
        {{"--dpi", "150"},
         ImageFormat::Pdf,
         "--dpi does nothing in a PDF, which has no pixels; --width or --height set its page"},
        {{"-w", "100"}, ImageFormat::Pdf, nullptr},
        {{"--background", "none"},
         ImageFormat::Pdf,
         "--background does nothing in a PDF, whose page is white"},
        {{"--background", "white"},
         ImageFormat::Pdf,
         "--background does nothing in a PDF, whose page is white"},
        {{"--background", "none"}, ImageFormat::Svg, nullptr},
        {{"--background", "navy"}, ImageFormat::Png, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args{"a.wmf"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RenderArgs r;
        std::string message;
        ASSERT_EQ(parse(args, r, message), 0) << message;
        EXPECT_EQ(wmfcli::refuseNeedlessOptions(r, c.format, message), c.refusal ? 2 : 0);
        if (c.refusal) {
            EXPECT_EQ(message, std::string("wmfsrc render: ") + c.refusal + "\n");
        }
    }
}

TEST_F(PlanJobsTest, StandardInputIsCopiedOnceAndNamedStdinInAFolder)
{
    StandardInputFrom standardInput(write("piped.wmf", "the piped bytes"));
    std::vector<Job> jobs;
    std::string message;
    ASSERT_EQ(plan({"x.wmf", "-", "other/stdin.wmf"}, path("out"), jobs, message), 0) << message;
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[1].input.named, "-");
    EXPECT_NE(jobs[1].input.path, "-");
    EXPECT_EQ(readFile(jobs[1].input.path), "the piped bytes");
    EXPECT_EQ(jobs[1].output, path("out/stdin.png"));
    EXPECT_EQ(jobs[2].output, path("out/stdin-2.png"));
}

TEST(ReportCodecTest, ReportsComeBackAsTheyWent)
{
    const Report cases[] = {
        {false, 0, {}},
        {false, 8, {"warning: a.wmf: the reader failed after 2 objects"}},
        {true, 3, {"error: a.wmf: first", "warning: a.wmf: second", "third: with: colons"}},
        {true, UINT64_MAX, {"error: -: is a directory"}},
    };
    for (const Report &sent : cases) {
        const std::string text = wmfcli::encode(sent);
        SCOPED_TRACE(text);
        const Report got = wmfcli::decode(text);
        EXPECT_EQ(got.failed, sent.failed);
        EXPECT_EQ(got.objects, sent.objects);
        EXPECT_EQ(got.messages, sent.messages);
    }
}

TEST(ReportCodecTest, NoTextIsAWorkerThatStoppedWithoutAReport)
{
    const Report got = wmfcli::decode("");
    EXPECT_TRUE(got.failed);
    EXPECT_EQ(got.objects, 0u);
    EXPECT_EQ(got.messages, std::vector<std::string>{"error: the worker stopped without a report"});
}

class WorkersTest : public ScratchTest {
protected:
    std::vector<Job> jobsFor(const std::vector<std::string> &paths) const
    {
        std::vector<Job> jobs;
        for (const std::string &input : paths)
            jobs.push_back({{input, input}, input + ".png", ImageFormat::Png});
        return jobs;
    }
};

TEST_F(WorkersTest, LargestInputsGoFirstAndEqualSizesKeepTheirOrder)
{
    const std::vector<Job> jobs = jobsFor({
        write("small", std::string(10, 'x')),
        write("large", std::string(30, 'x')),
        path("missing"),
        write("small-too", std::string(10, 'x')),
        write("empty", ""),
        write("large-too", std::string(30, 'x')),
        path(""), // a folder
        write("middle", std::string(20, 'x')),
    });
    EXPECT_EQ(wmfcli::dispatchOrder(jobs), (std::vector<size_t>{1, 5, 7, 0, 3, 2, 4, 6}));
}

// A stand-in renderer that reports each job by its input's length, and dies on the job named
// "dies": the pool gives every report back in the jobs' order, the dead worker's job as stopped
// abnormally, and the files after it rendered by the workers left or the one that takes its place.
TEST_F(WorkersTest, PoolReportsEveryJobInOrderAndOutlivesAWorkerThatDies)
{
    const std::vector<Job> jobs = jobsFor({"a", "bb", "dies", "dddd", "eeeee", "ffffff"});
    const wmfcli::RenderOne render = [](const Job &job) {
        if (job.input.named == "dies")
            _exit(1);
        Report report;
        report.objects = job.input.named.size();
        report.messages = {"warning: " + job.input.named + ": seen"};
        return report;
    };
    for (const int parallel : {1, 2, 4}) {
        SCOPED_TRACE(parallel);
        wmfcli::Progress progress(jobs.size(), false, false);
        const std::vector<Report> reports = wmfcli::renderInWorkers(jobs, parallel, render,
                                                                    progress);
        ASSERT_EQ(reports.size(), jobs.size());
        for (size_t i = 0; i < jobs.size(); ++i) {
            SCOPED_TRACE(jobs[i].input.named);
            const bool dies = jobs[i].input.named == "dies";
            EXPECT_EQ(reports[i].failed, dies);
            EXPECT_EQ(reports[i].objects, dies ? 0 : jobs[i].input.named.size());
            EXPECT_EQ(reports[i].messages,
                      std::vector<std::string>{dies
                                                   ? "error: dies: the renderer stopped abnormally"
                                                   : "warning: " + jobs[i].input.named + ": seen"});
        }
    }
}

} // namespace
} // namespace wmftest
