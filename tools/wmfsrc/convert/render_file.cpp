// Rendering a metafile file into a PNG, SVG or PDF file: the output's size and the memory it
// takes, its surface, the pull of every object through the renderer, and writing through a
// temporary file.
#include "convert/render_file.h"

#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include "convert/extent.h"
#include "draw/bitmaps.h"
#include "draw/png_writer.h"
#include "source/scratch_files.h"
#include "source/source.h"
#include "svg/svg_writer.h"

namespace wmfcli {

namespace {

// Device units to the inch where the picture's own inches are unusable.
constexpr double kUnitsPerInch = 96;
constexpr double kPointsPerInch = 72;
// A vector page's output pixel, for its thinnest lines and its hatches: a screen's.
constexpr double kScreenPixelsPerInch = 96;
constexpr double kMillimetresPerInch = 25.4;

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

// What the PNG's image surface takes: its pixels, and a row for the encoder.
uint64_t imageBytes(const OutputSize &size)
{
    return uint64_t(size.width) * uint64_t(size.height) * 4 + uint64_t(size.width) * 4;
}

bool fits(const OutputSize &size, uint64_t budget)
{
    return size.width <= kMaxSide && size.height <= kMaxSide && imageBytes(size) <= budget;
}

// "4.5 GiB", "512 MiB": a size in the largest binary unit it reaches.
std::string bytesText(uint64_t bytes)
{
    static const char *const units[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double value = double(bytes);
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    snprintf(text, sizeof text, value == floor(value) ? "%.0f %s" : "%.1f %s", value, units[unit]);
    return text;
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
    if (!(dpi > 0) || !at(dpi))
        return "";
    // The largest width within a few pixels of the bound, stepped down until its height fits.
    int64_t width = std::max<int64_t>(1, int64_t(floor(most * size.widthInches)));
    for (int step = 0; width > 1 && !at(double(width) / size.widthInches) && step < 1000; ++step)
        width -= std::max<int64_t>(1, width / 1000);
    char text[96];
    snprintf(text, sizeof text, "; try --dpi %g or --width %lld", dpi,
             static_cast<long long>(width));
    return text;
}

bool sameFile(const std::string &a, const std::string &b)
{
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The output is written beside its final place and renamed there once complete, so that a
// failed run leaves the old file (or none) and never half a picture; a run ended by a signal
// removes it too.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string &target) : target_(target)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
            const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd >= 0) {
                created_ = true;
                removeOnSignal(ScratchSlot::Render, path_);
                file_ = fdopen(fd, "wb");
                if (!file_)
                    close(fd);
            }
            break;
        }
        if (!file_)
            error_ = target + ": " + strerror(errno);
    }
    ~TemporaryFile()
    {
        if (file_)
            fclose(file_);
        if (created_)
            unlink(path_.c_str());
        removeOnSignal(ScratchSlot::Render, "");
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    bool ok() const { return file_ != nullptr; }
    const std::string &error() const { return error_; }

    static cairo_status_t write(void *closure, const unsigned char *data, unsigned int length)
    {
        auto *self = static_cast<TemporaryFile *>(closure);
        if (fwrite(data, 1, length, self->file_) == length)
            return CAIRO_STATUS_SUCCESS;
        self->writeErrno_ = errno;
        return CAIRO_STATUS_WRITE_ERROR;
    }

    // Closes the file and renames it into place; false with error() set when either fails.
    bool commit()
    {
        const bool closed = fclose(file_) == 0;
        const int closeErrno = errno;
        file_ = nullptr;
        if (!closed || writeErrno_) {
            error_ = target_ + ": " + strerror(writeErrno_ ? writeErrno_ : closeErrno);
            return false;
        }
        removeOnSignal(ScratchSlot::Render, "");
        if (rename(path_.c_str(), target_.c_str()) != 0) {
            error_ = target_ + ": " + strerror(errno);
            return false;
        }
        created_ = false;
        return true;
    }

    // A cairo error while writing: the system's reason when there was one.
    std::string failure(cairo_status_t status) const
    {
        return target_ + ": " +
               (writeErrno_ ? strerror(writeErrno_) : cairo_status_to_string(status));
    }

private:
    std::string target_;
    std::string path_;
    std::string error_;
    FILE *file_ = nullptr;
    int writeErrno_ = 0;
    bool created_ = false; // the temporary file exists and is still ours to remove
};

// Pulls every object of the source into the output (a Renderer or an SvgWriter), its bitmaps
// within bitmapBytes.
template <class Output> PullResult drawAll(Source &source, const RenderOptions &options,
                                           uint64_t bitmapBytes, Output &output)
{
    output.limitBitmaps(bitmapBytes);
    output.strokeAtLeastAPixel(options.pixelHairlines);
    HostServices *services = source.services();
    return pullObjects(source.get(), services, options.strict, [&](GraphicObject *object) {
        output.draw(object);
        services->freeObject(services, object);
    });
}

// The outcome once the output was written with the status: renamed into place, or why not.
RenderOutcome committed(TemporaryFile &file, cairo_status_t status, RenderOutcome &outcome)
{
    if (status != CAIRO_STATUS_SUCCESS)
        outcome.error = file.failure(status);
    else if (!file.commit())
        outcome.error = file.error();
    else
        outcome.written = true;
    return outcome;
}

// Context units to the inch: the PNG's pixels, an SVG's millimetres (its width and height are
// in mm, and the view box in the same units), a PDF's points.
double unitsPerInch(ImageFormat format, const OutputSize &size)
{
    switch (format) {
    case ImageFormat::Png:
        return size.pixelsPerInch;
    case ImageFormat::Svg:
        return kMillimetresPerInch;
    case ImageFormat::Pdf:
        return kPointsPerInch;
    }
    return 1;
}

// Cairo draws what a vector page cannot say (the raster operations) into an image of the page
// at its fallback resolution: a screen's, or less where that image would take more than bytes.
void limitFallback(cairo_surface_t *surface, const OutputSize &size, double unitsPerInch,
                   uint64_t bytes)
{
    const double area = std::max(size.widthInches * size.heightInches, 1e-6);
    const double dpi = std::min(kScreenPixelsPerInch, sqrt(double(bytes) / (4 * area)));
    // Cairo counts its resolution per 72 of the surface's units.
    const double perCairoInch = std::max(dpi * 72 / unitsPerInch, 1e-3);
    cairo_surface_set_fallback_resolution(surface, perCairoInch, perCairoInch);
}

cairo_surface_t *createSurface(ImageFormat format, TemporaryFile &file, const OutputSize &size)
{
    const double width = size.widthInches * unitsPerInch(format, size);
    const double height = size.heightInches * unitsPerInch(format, size);
    switch (format) {
    case ImageFormat::Png:
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height));
    case ImageFormat::Svg: {
        cairo_surface_t *surface = cairo_svg_surface_create_for_stream(TemporaryFile::write, &file,
                                                                       width, height);
        cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_MM);
        return surface;
    }
    case ImageFormat::Pdf:
        return cairo_pdf_surface_create_for_stream(TemporaryFile::write, &file, width, height);
    }
    return nullptr;
}

// The part of device space that becomes the picture: left and top at the output's top-left
// corner, y up.
struct Frame {
    PictureInfo info; // its size in units and inches
    int32_t left = 0, top = 0;
};

// The box of every object the source hands out, in whole units, after which the source is
// rewound; false with the reason when it does not rewind.
bool frameByObjects(Source &source, bool strict, Frame &frame, std::string &error)
{
    ExtentCollector collector;
    HostServices *services = source.services();
    pullObjects(source.get(), services, strict, [&](GraphicObject *object) {
        collector.take(object);
        services->freeObject(services, object);
    });
    if (!source.rewind()) {
        error = "the picture could not be rewound after measuring its objects";
        return false;
    }
    const Extent extent = collector.extent();
    constexpr double kLimit = 1 << 30;
    if (extent.empty || !(extent.width() >= 1 && extent.height() >= 1) ||
        !(fabs(extent.left) < kLimit && fabs(extent.right) < kLimit &&
          fabs(extent.bottom) < kLimit && fabs(extent.top) < kLimit))
        return true; // nothing drawn, or not a box of units: the header's frame stays
    const int32_t left = int32_t(floor(extent.left)), right = int32_t(ceil(extent.right));
    const int32_t bottom = int32_t(floor(extent.bottom)), top = int32_t(ceil(extent.top));
    const OutputSize own = outputSize(frame.info, RenderOptions{});
    const double inchesPerUnitX = own.widthInches / std::max(frame.info.pixelWidth, 1);
    const double inchesPerUnitY = own.heightInches / std::max(frame.info.pixelHeight, 1);
    frame.info.pixelWidth = right - left;
    frame.info.pixelHeight = top - bottom;
    frame.info.widthInches = frame.info.pixelWidth * inchesPerUnitX;
    frame.info.heightInches = frame.info.pixelHeight * inchesPerUnitY;
    frame.left = left;
    frame.top = top;
    return true;
}

} // namespace

OutputSize outputSize(const PictureInfo &info, const RenderOptions &options)
{
    OutputSize size;
    const int32_t unitsWide = std::max(info.pixelWidth, 1);
    const int32_t unitsHigh = std::max(info.pixelHeight, 1);
    size.inchesFromUnits = !usableInches(info.widthInches, unitsWide) ||
                           !usableInches(info.heightInches, unitsHigh);
    size.widthInches = size.inchesFromUnits ? unitsWide / kUnitsPerInch : info.widthInches;
    size.heightInches = size.inchesFromUnits ? unitsHigh / kUnitsPerInch : info.heightInches;
    if (options.width <= 0 && options.height <= 0) {
        size.pixelsPerInch = options.dpi;
        size.width = pixels(size.widthInches, size.pixelsPerInch);
        size.height = pixels(size.heightInches, size.pixelsPerInch);
        return size;
    }
    // The side the box holds tighter is met exactly; the other follows the aspect, inside it.
    const double byWidth = options.width > 0 ? options.width / size.widthInches : INFINITY;
    const double byHeight = options.height > 0 ? options.height / size.heightInches : INFINITY;
    size.pixelsPerInch = std::min(byWidth, byHeight);
    if (byWidth <= byHeight) {
        size.width = options.width;
        size.height = pixels(size.heightInches, size.pixelsPerInch);
        if (options.height > 0)
            size.height = std::min<int64_t>(size.height, options.height);
    } else {
        size.height = options.height;
        size.width = pixels(size.widthInches, size.pixelsPerInch);
        if (options.width > 0)
            size.width = std::min<int64_t>(size.width, options.width);
    }
    return size;
}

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
    cairo_surface_t *surface = nullptr;
    std::optional<TemporaryFile> file;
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
        Frame frame{info, 0, std::max(info.pixelHeight, 1)};
        if (options.boundsByObjects) {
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
            outcome.sizeWarning = text;
        }
        if (format == ImageFormat::Png && !fits(size, options.maxMemory)) {
            char text[160];
            if (imageBytes(size) > options.maxMemory)
                snprintf(text, sizeof text, "%lld x %lld pixels need %s, more than the %s budget",
                         static_cast<long long>(size.width), static_cast<long long>(size.height),
                         bytesText(imageBytes(size)).c_str(), bytesText(options.maxMemory).c_str());
            else
                snprintf(text, sizeof text, "%lld x %lld pixels, more than %d a side",
                         static_cast<long long>(size.width), static_cast<long long>(size.height),
                         kMaxSide);
            const std::string fitting = fittingOptions(size, options.maxMemory);
            outcome.error = input + ": " + text +
                            (fitting.empty() ? "; raise --max-memory" : fitting);
            return outcome;
        }
        // Only a frame of objects can be this large: a header's inches are at most as large.
        if (format != ImageFormat::Png &&
            (size.widthInches > kMaxInches || size.heightInches > kMaxInches)) {
            char text[160];
            snprintf(text, sizeof text, "%.0f x %.0f in, more than %.0f in a side",
                     size.widthInches, size.heightInches, kMaxInches);
            outcome.error = input + ": " + text;
            return outcome;
        }

        file.emplace(output);
        if (!file->ok()) {
            outcome.error = file->error();
            return outcome;
        }
        if (format == ImageFormat::Svg) {
            SvgPage page;
            page.widthMm = size.widthInches * kMillimetresPerInch;
            page.heightMm = size.heightInches * kMillimetresPerInch;
            page.left = frame.left;
            page.top = frame.top;
            page.unitsWide = std::max(frame.info.pixelWidth, 1);
            page.unitsHigh = std::max(frame.info.pixelHeight, 1);
            page.outputPixel = page.unitsWide / (size.widthInches * kScreenPixelsPerInch);
            SvgWriter writer(page, options.background, TemporaryFile::write, &*file);
            outcome.pull = drawAll(source, options, options.maxMemory, writer);
            return committed(*file, writer.finish(), outcome);
        }
        surface = createSurface(format, *file, size);
        cairo_t *cr = cairo_create(surface);
        {
            const double perInch = unitsPerInch(format, size);
            const double scaleX = perInch * size.widthInches / std::max(frame.info.pixelWidth, 1);
            const double scaleY = perInch * size.heightInches / std::max(frame.info.pixelHeight, 1);
            cairo_translate(cr, -frame.left * scaleX, 0);
            Renderer renderer(cr, frame.top, scaleX, scaleY,
                              format == ImageFormat::Png ? 1 : perInch / kScreenPixelsPerInch,
                              format == ImageFormat::Pdf ? Background{} : options.background);
            // The budget holds the page and the bitmaps together; a vector page keeps half of it
            // for the image of what it cannot say.
            const uint64_t pageBytes = format == ImageFormat::Png ? imageBytes(size)
                                                                  : options.maxMemory / 2;
            if (format != ImageFormat::Png)
                limitFallback(surface, size, perInch, pageBytes);
            outcome.pull = drawAll(
                source, options, options.maxMemory > pageBytes ? options.maxMemory - pageBytes : 0,
                renderer);
        }
        cairo_destroy(cr);
    } // the source is shut down here, before the output is written

    cairo_status_t status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS) {
        if (format == ImageFormat::Png)
            status = writePng(surface, size.pixelsPerInch, TemporaryFile::write, &*file);
        cairo_surface_finish(surface);
        if (status == CAIRO_STATUS_SUCCESS)
            status = cairo_surface_status(surface);
    }
    cairo_surface_destroy(surface);
    return committed(*file, status, outcome);
}

} // namespace wmfcli
