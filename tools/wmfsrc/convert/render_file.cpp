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
#include "convert/raster_fallback.h"
#include "draw/page.h"
#include "source/container.h"
#include "source/source.h"
#include "svg/svg_writer.h"

namespace wmfcli {

namespace {

// Pulls every object of the source through a page into the backend, with what the records say
// beyond the objects.
PullResult drawAll(Source &source, Backend &backend, PageOptions options, bool strict)
{
    options.facts = &source.facts();
    Page page(backend, options);
    HostServices *services = source.services();
    return pullObjects(
        source.get(), services, strict,
        [&](GraphicObject *object) {
            page.draw(object);
            services->freeObject(services, object);
        },
        &source.facts());
}

// The outcome once the output was written, failing for the reason given: renamed into place, or
// why not. With strict a picture cut short fails, and its file is not put in place.
RenderOutcome committed(OutputFile &file, const std::string &failure, const std::string &input,
                        bool strict, RenderOutcome &outcome)
{
    if (!failure.empty())
        outcome.error = file.failure(failure);
    else if (strict && outcome.pull.cutShort())
        outcome.error = input + ": cut short by a record that could not be handled (--strict)";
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

// Why the size cannot be drawn in the format, or empty.
std::string refusal(ImageFormat format, const OutputSize &size, uint64_t budget)
{
    if (format == ImageFormat::Png)
        return pngRefusal(size, budget);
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
    std::optional<OutputFile> file;
    std::optional<CairoOutput> cairo;
    OutputSize size;
    {
        Source source(input);
        if (!source.ok()) {
            outcome.error = source.error();
            return outcome;
        }
        outcome.opened = true;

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
        if (format != ImageFormat::Png)
            size = vectorPageSize(size, options);
        if (size.inchesFromUnits) {
            char text[160];
            snprintf(text, sizeof text,
                     "the picture's size of %.3f x %.3f in does not suit its %d x %d device "
                     "units; taking the units at 96 to the inch",
                     info.widthInches, info.heightInches, info.pixelWidth, info.pixelHeight);
            outcome.sizeWarning = text;
        }
        if (const std::string why = refusal(format, size, options.maxMemory); !why.empty()) {
            outcome.error = input + ": " + why;
            return outcome;
        }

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
            // Half the budget for the shadow of what the SVG cannot say, as for a PDF.
            const uint64_t shadowBytes = options.maxMemory / 2;
            RasterFallback fallback(writer,
                                    shadowOf(input, source.kind(), frame, size, shadowBytes),
                                    options.background, page.outputPixel);
            outcome.pull = drawAll(source, fallback,
                                   PageOptions{page.outputPixel, options.pixelHairlines,
                                               options.maxMemory - shadowBytes},
                                   options.strict);
            fallback.finish();
            return committed(*file, writer.finish(), input, options.strict, outcome);
        }
        // The budget holds the page and the bitmaps together; a vector page keeps half of it for
        // the image of what it cannot say.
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
        const PageOptions pageOptions{backend.pixel(), options.pixelHairlines,
                                      options.maxMemory > pageBytes ? options.maxMemory - pageBytes
                                                                    : 0};
        if (png) {
            outcome.pull = drawAll(source, backend, pageOptions, options.strict);
        } else {
            RasterFallback fallback(backend, shadowOf(input, source.kind(), frame, size, pageBytes),
                                    Background{}, backend.pixel());
            outcome.pull = drawAll(source, fallback, pageOptions, options.strict);
            fallback.finish();
        }
    } // the source is shut down here, before the output is written

    return committed(
        *file, cairo->finish(format == ImageFormat::Png ? &*file : nullptr, size.pixelsPerInch),
        input, options.strict, outcome);
}

} // namespace wmfcli
