// Rendering a metafile file into a PNG, SVG or PDF file: the output's size and the memory it
// takes, the backend of the format, every object pulled through the page into it, and writing
// through a temporary file.
#include "convert/render_file.h"

#include <math.h>
#include <stdio.h>
#include <strings.h>

#include <algorithm>
#include <optional>
#include <string>

#include "cairo/cairo_backend.h"
#include "cairo/cairo_output.h"
#include "convert/extent.h"
#include "convert/output_file.h"
#include "convert/pdf_content.h"
#include "convert/raster_fallback.h"
#include "draw/page.h"
#include "host/memory_budget.h"
#include "source/byte_text.h"
#include "source/container.h"
#include "source/source.h"
#include "svg/svg_writer.h"

namespace wmfcli {

namespace {

// "object 12, an image of 4000 x 4000 pixels, is left out: it needs 107 MiB, and the 64 MiB
// budget has 52 MiB left", and how many more were.
std::string leftOutWarning(const LeftOutBitmaps &left, uint64_t budget)
{
    char text[256];
    snprintf(text, sizeof text,
             "object %llu, %s of %u x %u pixels, is left out: it needs %s, and the %s budget has "
             "%s left",
             static_cast<unsigned long long>(left.object),
             left.pattern ? "a pattern brush" : "an image", left.width, left.height,
             bytesText(left.bytes).c_str(), bytesText(budget).c_str(),
             bytesText(left.left).c_str());
    std::string warning = text;
    if (left.count > 1)
        warning += ", and " + std::to_string(left.count - 1) +
                   (left.count == 2 ? " more bitmap after it" : " more bitmaps after it");
    return warning;
}

// Pulls every object of the source through a page into the backend, with what the records say
// beyond the objects, within the budget; what the budget left out is told.
PullResult drawAll(Source &source, Backend &backend, PageOptions options, bool strict,
                   wmfhost::MemoryBudget &budget)
{
    options.facts = &source.facts();
    options.budget = &budget;
    Page page(backend, options);
    HostServices *services = source.services();
    const uint64_t refusedBefore = source.host().budgetRefusals();
    PullResult result = pullObjects(
        source.get(), services, strict,
        [&](GraphicObject *object) {
            page.draw(object);
            services->freeObject(services, object);
        },
        &source.facts());
    if (page.leftOut().count > 0)
        result.warnings.push_back(leftOutWarning(page.leftOut(), budget.limit()));
    if (const uint64_t refused = source.host().budgetRefusals() - refusedBefore; refused > 0)
        result.warnings.push_back("the " + bytesText(budget.limit()) +
                                  " budget refused the reader " + std::to_string(refused) +
                                  (refused == 1 ? " allocation" : " allocations") +
                                  ": what the records that needed them draw is left out");
    return result;
}

// The outcome once the output was written, failing for the reason given: renamed into place, or
// why not.
RenderOutcome committed(OutputFile &file, const std::string &failure, RenderOutcome &outcome)
{
    if (!failure.empty())
        outcome.error = file.failure(failure);
    else if (!file.commit())
        outcome.error = file.error();
    else
        outcome.written = true;
    return outcome;
}

// What a vector page cannot say (the raster operations) is drawn into an image of the page at a
// screen's resolution, or less where that image would take more than bytes.
double fallbackPerInch(const OutputSize &size, uint64_t bytes)
{
    const double area = std::max(size.widthInches * size.heightInches, 1e-6);
    return std::min(kScreenPixelsPerInch, sqrt(double(bytes) / (4 * area)));
}

// The shadow image of a vector page, over the frame: none for a picture that combines nothing
// with the page. It takes a third of bytes, as each of the two papers of a group may.
std::optional<ShadowPlacement> shadowOf(const std::string &path, const FileKind &kind,
                                        const Frame &frame, const OutputSize &size, uint64_t bytes)
{
    if (!combinesWithPage(path, kind))
        return std::nullopt;
    const double perInch = fallbackPerInch(size, bytes / 3);
    ShadowPlacement shadow;
    shadow.left = frame.left;
    shadow.top = frame.top;
    shadow.unitsWide = std::max(frame.info.pixelWidth, 1);
    shadow.unitsHigh = std::max(frame.info.pixelHeight, 1);
    shadow.pixelsWide = std::max(1, int(ceil(size.widthInches * perInch)));
    shadow.pixelsHigh = std::max(1, int(ceil(size.heightInches * perInch)));
    return shadow;
}

// Why the size cannot be drawn in the format beside what the reader holds, or empty.
std::string refusal(ImageFormat format, const OutputSize &size, uint64_t budget, uint64_t reader)
{
    if (format == ImageFormat::Png)
        return pngRefusal(size, budget, reader);
    // Only a frame of objects can be this large: a header's inches are at most as large.
    if (size.widthInches > kMaxInches || size.heightInches > kMaxInches) {
        char text[160];
        snprintf(text, sizeof text, "%.0f x %.0f in, more than %.0f in a side", size.widthInches,
                 size.heightInches, kMaxInches);
        return text;
    }
    return "";
}

} // namespace

bool formatFromPath(const std::string &path, ImageFormat &format)
{
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.')
        return false;
    const char *extension = path.c_str() + dot + 1;
    if (strcasecmp(extension, "png") == 0)
        format = ImageFormat::Png;
    else if (strcasecmp(extension, "svg") == 0)
        format = ImageFormat::Svg;
    else if (strcasecmp(extension, "pdf") == 0)
        format = ImageFormat::Pdf;
    else
        return false;
    return true;
}

RenderOutcome renderFile(const std::string &input, const std::string &output, ImageFormat format,
                         const RenderOptions &options)
{
    RenderOutcome outcome;
    if (sameFile(input, output)) {
        outcome.error = output + ": is the input file; not writing over it";
        return outcome;
    }
    if (options.width <= 0 && options.height <= 0 && !(options.dpi > 0 && isfinite(options.dpi))) {
        outcome.error = output + ": the resolution must be a positive number of dots per inch";
        return outcome;
    }
    // Everything the render holds takes its bytes from here, and gives them back before it ends.
    wmfhost::MemoryBudget budget(options.maxMemory);
    std::optional<OutputFile> file;
    std::optional<CairoOutput> cairo;
    OutputSize size;
    {
        Source source(input, &budget);
        if (!source.ok()) {
            outcome.error = source.error();
            return outcome;
        }
        outcome.opened = true;
        const uint64_t readerAtOpen = budget.taken();

        const PictureInfo &info = source.info();
        size = outputSize(info, options);
        Frame frame = headerFrame(info);
        // A picture without a frame of its own is framed by its objects, as the option asks.
        if (options.boundsByObjects || source.kind().unframed) {
            std::string error;
            if (!frameByObjects(source, options.strict, frame, error)) {
                outcome.error = input + ": " + error;
                return outcome;
            }
            const bool inchesFromUnits = size.inchesFromUnits;
            size = outputSize(frame.info, options);
            size.inchesFromUnits = inchesFromUnits;
        }
        if (size.inchesFromUnits) {
            char text[160];
            snprintf(text, sizeof text,
                     "the picture's size of %.3f x %.3f in does not suit its %d x %d device "
                     "units; taking the units at 96 to the inch",
                     info.widthInches, info.heightInches, info.pixelWidth, info.pixelHeight);
            outcome.sizeWarnings.push_back(text);
        }
        // A PNG larger than the budget holds, beside what the reader holds so far, is drawn at
        // the largest size it holds, unless strict asks for the refusal.
        if (format == ImageFormat::Png && !options.strict &&
            !pngRefusal(size, options.maxMemory, budget.taken()).empty())
            if (const std::optional<OutputSize> smaller = largestFitting(size, options.maxMemory,
                                                                         budget.taken())) {
                outcome.sizeWarnings.push_back(
                    shrinkWarning(size, *smaller, options.maxMemory, budget.taken()));
                size = *smaller;
            }
        if (const std::string why = refusal(format, size, options.maxMemory, budget.taken());
            !why.empty()) {
            outcome.error = input + ": " + why;
            return outcome;
        }
        if (format == ImageFormat::Png)
            budget.take(pngBytes(size)); // what is left holds it: the refusal said so
        file.emplace(output);
        if (!file->ok()) {
            outcome.error = file->error();
            return outcome;
        }
        const int32_t unitsWide = std::max(frame.info.pixelWidth, 1);
        const int32_t unitsHigh = std::max(frame.info.pixelHeight, 1);
        if (format == ImageFormat::Svg) {
            SvgPage page;
            page.widthMm = size.widthInches * kMillimetresPerInch;
            page.heightMm = size.heightInches * kMillimetresPerInch;
            page.left = frame.left;
            page.top = frame.top;
            page.unitsWide = unitsWide;
            page.unitsHigh = unitsHigh;
            page.outputPixel = page.unitsWide / (size.widthInches * kScreenPixelsPerInch);
            SvgWriter writer(page, options.background, *file);
            // The shadow of what the SVG cannot say is sized to half the budget, as for a PDF.
            RasterFallback fallback(
                writer, shadowOf(input, source.kind(), frame, size, options.maxMemory / 2),
                options.background, page.outputPixel, &budget);
            outcome.readerBytes = budget.left() + readerAtOpen;
            outcome.pull = drawAll(source, fallback,
                                   PageOptions{page.outputPixel, options.pixelHairlines},
                                   options.strict, budget);
            fallback.finish();
            return committed(*file, writer.finish(), outcome);
        }
        // The budget holds the page, its bitmaps and the reader together; the images of what a
        // vector page cannot say are sized to half of it.
        const bool png = format == ImageFormat::Png;
        const double perInch = png ? size.pixelsPerInch : kPointsPerInch;
        const uint64_t pageBytes = png ? pngBytes(size) : options.maxMemory / 2;
        if (png)
            cairo.emplace(int(size.width), int(size.height));
        else
            cairo.emplace(size.widthInches * perInch, size.heightInches * perInch,
                          fallbackPerInch(size, pageBytes), *file);
        CairoPlacement placement;
        placement.left = frame.left;
        placement.top = frame.top;
        placement.scaleX = perInch * size.widthInches / unitsWide;
        placement.scaleY = perInch * size.heightInches / unitsHigh;
        placement.outputPixel = png ? 1 : perInch / kScreenPixelsPerInch;
        CairoBackend backend(cairo->context(), placement, png ? options.background : Background{});
        const PageOptions pageOptions{backend.pixel(), options.pixelHairlines};
        if (png) {
            outcome.readerBytes = budget.left() + readerAtOpen;
            outcome.pull = drawAll(source, backend, pageOptions, options.strict, budget);
        } else {
            const Box box = boxOf(frame.left, frame.top, double(frame.left) + unitsWide,
                                  double(frame.top) - unitsHigh);
            PdfContent content(backend, box, budget);
            RasterFallback fallback(content, shadowOf(input, source.kind(), frame, size, pageBytes),
                                    Background{}, backend.pixel(), &budget);
            outcome.readerBytes = budget.left() + readerAtOpen;
            outcome.pull = drawAll(source, fallback, pageOptions, options.strict, budget);
            fallback.finish();
            if (!content.fits()) {
                outcome.error = input + ": " + pdfRefusal(content.drawn(), budget.limit());
                return outcome;
            }
        }
    } // the source is shut down here, before the output is written

    return committed(
        *file, cairo->finish(format == ImageFormat::Png ? &*file : nullptr, size.pixelsPerInch),
        outcome);
}

} // namespace wmfcli
