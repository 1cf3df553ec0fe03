// The options of wmfsrc render read into RenderArgs, and the usage that lists them. Each range is
// written once, as numbers, and its text made from them.
#include "app/render_args.h"

#include <getopt.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <iterator>

#include "draw/bitmaps.h"

namespace wmfcli {

namespace {

struct Range {
    double low, high;
};

constexpr Range kDpiRange{1, 9600};
constexpr Range kSideRange{1, kMaxSide};
constexpr Range kWorkersRange{1, 1024};

// "1 to 9600": every bound is whole.
std::string rangeText(Range range)
{
    return std::to_string(int64_t(range.low)) + " to " + std::to_string(int64_t(range.high));
}

// A number in the range, whole when whole is set.
bool parseNumber(const char *text, Range range, bool whole, double &value)
{
    char *end = nullptr;
    value = strtod(text, &end);
    return *text && end && *end == '\0' && value >= range.low && value <= range.high &&
           (!whole || value == double(int64_t(value)));
}

// A byte count with an optional K, M or G (binary) suffix, at least 1 KiB.
bool parseBytes(const std::string &text, uint64_t &bytes)
{
    static const struct {
        char suffix;
        int shift;
    } units[] = {{'K', 10}, {'k', 10}, {'M', 20}, {'m', 20}, {'G', 30}, {'g', 30}};
    std::string digits = text;
    int shift = 0;
    for (const auto &unit : units)
        if (!digits.empty() && digits.back() == unit.suffix) {
            digits.pop_back();
            shift = unit.shift;
        }
    char *end = nullptr;
    const double value = strtod(digits.c_str(), &end);
    if (digits.empty() || !end || *end != '\0')
        return false;
    const double total = value * double(uint64_t(1) << shift);
    if (!(total >= 1024 && total <= 0x1p62))
        return false;
    bytes = uint64_t(total);
    return true;
}

// #RRGGBB, or one of the names.
bool parseBackground(const std::string &text, Background &background)
{
    static const struct {
        const char *name;
        Background background;
    } kNames[] = {
        {"white", {true, 1, 1, 1}},
        {"black", {true, 0, 0, 0}},
        {"none", {false, 1, 1, 1}},
    };
    for (const auto &entry : kNames)
        if (text == entry.name) {
            background = entry.background;
            return true;
        }
    if (text.size() != 7 || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        return false;
    const unsigned long rgb = strtoul(text.c_str() + 1, nullptr, 16);
    background = {true, double((rgb >> 16) & 255) / 255, double((rgb >> 8) & 255) / 255,
                  double(rgb & 255) / 255};
    return true;
}

// The usage, with a %s for each range: the dpi's, the width's, the height's and the workers'.
const char kUsage[] =
    "usage: wmfsrc render FILE... -o OUT [options]\n"
    "  -o, --output OUT         a .png, .svg or .pdf file, or a folder (several inputs need one)\n"
    "  -d, --dpi N              pixels to the inch of a PNG, %s (96)\n"
    "  -w, --width N            fit a PNG into N pixels wide, %s\n"
    "  -H, --height N           fit a PNG into N pixels high, %s\n"
    "      --max-memory N[K|M|G] the bytes a render may hold, a worker each (512M): the\n"
    "                           reader's, a PNG's image, the bitmaps, a PDF's page\n"
    "      --bounds frame|objects  frame by the header, or by what the picture draws\n"
    "  -f, --format png|svg|pdf the format of the files written into a folder (png)\n"
    "  -j, --jobs N             worker processes for several inputs, %s\n"
    "      --background COLOR   the page of a PNG or SVG: #RRGGBB, white, black or none\n"
    "                           (transparent); white unless given, always white in a PDF\n"
    "      --hairlines exact|pixel  pens keep their width however small the picture\n"
    "                           is shown (exact), or are at least one output pixel wide,\n"
    "                           as a screen shows them (pixel)\n"
    "      --strict             stop a file at the first record that could not be handled,\n"
    "                           and refuse a PNG larger than the budget, not draw it smaller\n"
    "  -h, --help               this text\n";

int badValue(const char *option, const char *value, const char *what, const std::string &range,
             std::string &message)
{
    message = std::string("wmfsrc render: ") + option + ": " + value + " is not " + what +
              "; give " + range + "\n";
    return 2;
}

int usageError(std::string &message)
{
    message = renderUsage();
    return 2;
}

} // namespace

std::string renderUsage()
{
    const std::string dpi = rangeText(kDpiRange), side = rangeText(kSideRange),
                      workers = rangeText(kWorkersRange);
    auto print = [&](char *into, size_t size) {
        return size_t(
            snprintf(into, size, kUsage, dpi.c_str(), side.c_str(), side.c_str(), workers.c_str()));
    };
    std::string text(print(nullptr, 0), '\0');
    print(text.data(), text.size() + 1);
    return text;
}

int parseRenderArgs(int argc, char **argv, RenderArgs &r, std::string &message)
{
    enum { kMaxMemory = 256, kBounds, kStrict, kBackground, kHairlines };
    static const option kOptions[] = {{"output", required_argument, nullptr, 'o'},
                                      {"dpi", required_argument, nullptr, 'd'},
                                      {"width", required_argument, nullptr, 'w'},
                                      {"height", required_argument, nullptr, 'H'},
                                      {"max-memory", required_argument, nullptr, kMaxMemory},
                                      {"bounds", required_argument, nullptr, kBounds},
                                      {"format", required_argument, nullptr, 'f'},
                                      {"jobs", required_argument, nullptr, 'j'},
                                      {"strict", no_argument, nullptr, kStrict},
                                      {"background", required_argument, nullptr, kBackground},
                                      {"hairlines", required_argument, nullptr, kHairlines},
                                      {"help", no_argument, nullptr, 'h'},
                                      {}};
    static const struct {
        int option;
        const char *name, *what;
        Range range;
        bool whole;
        void (*set)(RenderArgs &r, double value);
    } kNumbers[] = {
        {'d', "--dpi", "a resolution", kDpiRange, false,
         [](RenderArgs &r, double v) { r.options.dpi = v; }},
        {'w', "--width", "a width in pixels", kSideRange, true,
         [](RenderArgs &r, double v) { r.options.width = int32_t(v); }},
        {'H', "--height", "a height in pixels", kSideRange, true,
         [](RenderArgs &r, double v) { r.options.height = int32_t(v); }},
        {'j', "-j", "a number of workers", kWorkersRange, true,
         [](RenderArgs &r, double v) { r.jobs = int(v); }},
    };
    // Options that take one of two words, the second turning the setting on.
    static const struct {
        int option;
        const char *name, *what, *off, *on;
        bool RenderOptions::*setting;
    } kChoices[] = {
        {kBounds, "--bounds", "a frame", "frame", "objects", &RenderOptions::boundsByObjects},
        {kHairlines, "--hairlines", "a line rule", "exact", "pixel",
         &RenderOptions::pixelHairlines},
    };
    for (int c; (c = getopt_long(argc, argv, "o:d:w:H:f:j:h", kOptions, nullptr)) != -1;) {
        const auto number = std::find_if(std::begin(kNumbers), std::end(kNumbers),
                                         [c](const auto &n) { return n.option == c; });
        if (number != std::end(kNumbers)) {
            double value;
            if (!parseNumber(optarg, number->range, number->whole, value))
                return badValue(number->name, optarg, number->what, rangeText(number->range),
                                message);
            number->set(r, value);
            continue;
        }
        const auto choice = std::find_if(std::begin(kChoices), std::end(kChoices),
                                         [c](const auto &n) { return n.option == c; });
        if (choice != std::end(kChoices)) {
            const std::string word = optarg;
            if (word != choice->off && word != choice->on)
                return badValue(choice->name, optarg, choice->what,
                                std::string(choice->off) + " or " + choice->on, message);
            r.options.*choice->setting = word == choice->on;
            continue;
        }
        switch (c) {
        case 'o':
            r.output = optarg;
            break;
        case kMaxMemory:
            if (!parseBytes(optarg, r.options.maxMemory))
                return badValue("--max-memory", optarg, "a memory size",
                                "1K or more, a number of bytes with K, M or G", message);
            break;
        case 'f': {
            const std::string name = optarg;
            if (name != "png" && name != "svg" && name != "pdf")
                return badValue("--format", optarg, "a format", "png, svg or pdf", message);
            r.folderExtension = name == "svg" ? "svg" : name == "pdf" ? "pdf" : "png";
            formatFromPath(std::string("x.") + r.folderExtension, r.folderFormat);
            break;
        }
        case kStrict:
            r.options.strict = true;
            break;
        case kBackground:
            if (!parseBackground(optarg, r.options.background))
                return badValue("--background", optarg, "a colour", "#RRGGBB, white, black or none",
                                message);
            break;
        case 'h':
            message = renderUsage();
            return -1;
        default:
            return usageError(message);
        }
    }
    r.inputs.assign(argv + optind, argv + argc);
    if (r.inputs.empty() || r.output.empty())
        return usageError(message);
    return 0;
}

} // namespace wmfcli
