// The output's size, and what a PNG of it takes.
#include "convert/output_size.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>

#include "draw/bitmaps.h"
#include "source/byte_text.h"

namespace wmfcli {

namespace {

bool usableInches(double inches, int32_t units)
{
    const double fromUnits = units / kUnitsPerInch;
    return isfinite(inches) && inches > 0 && inches <= kMaxInches && inches >= fromUnits / 100 &&
           inches <= fromUnits * 100;
}

int64_t pixels(double inches, double pixelsPerInch)
{
    return std::max<int64_t>(1, llround(inches * pixelsPerInch));
}

// A page drawn smaller to fit leaves this share of what the budget has left to the reader and
// the bitmaps, which go on taking memory while it is drawn.
constexpr uint64_t kDrawingShare = 4;

bool fits(const OutputSize &size, uint64_t budget)
{
    return size.width <= kMaxSide && size.height <= kMaxSide && pngBytes(size) <= budget;
}

// The size of the picture at its largest width within a few pixels of the bound that fits the
// budget and the side limit, stepped down until its height fits too; none when not even a pixel
// fits.
std::optional<OutputSize> largestWidth(const OutputSize &size, uint64_t budget)
{
    const double area = size.widthInches * size.heightInches;
    const double longest = std::max(size.widthInches, size.heightInches);
    const double most = std::min(sqrt(double(budget) / (4 * area)), kMaxSide / longest);
    OutputSize trial = size;
    auto at = [&](double pixelsPerInch) {
        trial.pixelsPerInch = pixelsPerInch;
        trial.width = pixels(size.widthInches, pixelsPerInch);
        trial.height = pixels(size.heightInches, pixelsPerInch);
        return fits(trial, budget);
    };
    int64_t width = std::max<int64_t>(1, int64_t(floor(most * size.widthInches)));
    for (int step = 0; width > 1 && !at(double(width) / size.widthInches) && step < 1000; ++step)
        width -= std::max<int64_t>(1, width / 1000);
    if (!at(double(width) / size.widthInches))
        return std::nullopt;
    return trial;
}

// A resolution and a width at which the picture fits the budget and the side limit, for the
// refusal to offer; empty when not even one pixel fits.
std::string fittingOptions(const OutputSize &size, uint64_t budget)
{
    const double area = size.widthInches * size.heightInches;
    const double longest = std::max(size.widthInches, size.heightInches);
    const double most = std::min(sqrt(double(budget) / (4 * area)), kMaxSide / longest);
    OutputSize trial = size;
    auto at = [&](double pixelsPerInch) {
        trial.width = pixels(size.widthInches, pixelsPerInch);
        trial.height = pixels(size.heightInches, pixelsPerInch);
        return fits(trial, budget);
    };
    double dpi = most >= 1 ? floor(most) : floor(most * 100) / 100;
    for (int step = 0; dpi > 0 && !at(dpi) && step < 100; ++step)
        dpi = dpi > 1 ? dpi - 1 : dpi / 2;
    const std::optional<OutputSize> widest = largestWidth(size, budget);
    if (!(dpi > 0) || !at(dpi) || !widest)
        return "";
    char text[96];
    snprintf(text, sizeof text, "; try --dpi %g or --width %lld", dpi,
             static_cast<long long>(widest->width));
    return text;
}

// "19200 x 19200 pixels need 1.4 GiB, more than the 512 MiB budget", or the side limit.
std::string needText(const OutputSize &size, uint64_t budget, uint64_t left)
{
    char text[200];
    if (pngBytes(size) > budget)
        snprintf(text, sizeof text, "%lld x %lld pixels need %s, more than the %s budget",
                 static_cast<long long>(size.width), static_cast<long long>(size.height),
                 bytesText(pngBytes(size)).c_str(), bytesText(budget).c_str());
    else if (pngBytes(size) > left)
        snprintf(text, sizeof text,
                 "%lld x %lld pixels need %s, more than the %s that the %s budget leaves beside "
                 "the reader",
                 static_cast<long long>(size.width), static_cast<long long>(size.height),
                 bytesText(pngBytes(size)).c_str(), bytesText(left).c_str(),
                 bytesText(budget).c_str());
    else
        snprintf(text, sizeof text, "%lld x %lld pixels, more than %d a side",
                 static_cast<long long>(size.width), static_cast<long long>(size.height), kMaxSide);
    return text;
}

} // namespace

uint64_t pngBytes(const OutputSize &size)
{
    return uint64_t(size.width) * uint64_t(size.height) * 4 + uint64_t(size.width) * 4;
}

OutputSize outputSize(const PictureInfo &info, const SizeRequest &request)
{
    OutputSize size;
    const int32_t unitsWide = std::max(info.pixelWidth, 1);
    const int32_t unitsHigh = std::max(info.pixelHeight, 1);
    size.inchesFromUnits = !usableInches(info.widthInches, unitsWide) ||
                           !usableInches(info.heightInches, unitsHigh);
    size.widthInches = size.inchesFromUnits ? unitsWide / kUnitsPerInch : info.widthInches;
    size.heightInches = size.inchesFromUnits ? unitsHigh / kUnitsPerInch : info.heightInches;
    if (request.width <= 0 && request.height <= 0) {
        size.pixelsPerInch = request.dpi;
        size.width = pixels(size.widthInches, size.pixelsPerInch);
        size.height = pixels(size.heightInches, size.pixelsPerInch);
        return size;
    }
    // The side the box holds tighter is met exactly; the other follows the aspect, inside it.
    const double byWidth = request.width > 0 ? request.width / size.widthInches : INFINITY;
    const double byHeight = request.height > 0 ? request.height / size.heightInches : INFINITY;
    size.pixelsPerInch = std::min(byWidth, byHeight);
    if (byWidth <= byHeight) {
        size.width = request.width;
        size.height = pixels(size.heightInches, size.pixelsPerInch);
        if (request.height > 0)
            size.height = std::min<int64_t>(size.height, request.height);
    } else {
        size.height = request.height;
        size.width = pixels(size.widthInches, size.pixelsPerInch);
        if (request.width > 0)
            size.width = std::min<int64_t>(size.width, request.width);
    }
    return size;
}

std::string pngRefusal(const OutputSize &size, uint64_t budget, uint64_t reader)
{
    const uint64_t left = budget > reader ? budget - reader : 0;
    if (fits(size, left))
        return "";
    const std::string fitting = fittingOptions(size, left);
    return needText(size, budget, left) +
           (fitting.empty() ? std::string("; raise --max-memory") : fitting);
}

std::optional<OutputSize> largestFitting(const OutputSize &size, uint64_t budget, uint64_t reader)
{
    const uint64_t left = budget > reader ? budget - reader : 0;
    return largestWidth(size, left - left / kDrawingShare);
}

std::string shrinkWarning(const OutputSize &asked, const OutputSize &drawn, uint64_t budget,
                          uint64_t reader)
{
    char text[160];
    snprintf(text, sizeof text, "; drawn at %lld x %lld pixels (%.4g dpi), the largest it holds",
             static_cast<long long>(drawn.width), static_cast<long long>(drawn.height),
             drawn.pixelsPerInch);
    return needText(asked, budget, budget > reader ? budget - reader : 0) + text;
}

std::string pdfRefusal(uint64_t drawn, uint64_t budget)
{
    return "the page of a PDF needs more than the " + bytesText(budget) + " budget, which held " +
           std::to_string(drawn) +
           " of its drawings as Cairo keeps them until the page is written; write an SVG, or "
           "raise --max-memory";
}

} // namespace wmfcli
