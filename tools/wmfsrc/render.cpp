// Rendering a metafile file into a PNG, SVG or PDF file: the output's size, its surface, the
// pull of every object through the renderer, and writing through a temporary file.
#include "render.h"

#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include "source.h"

namespace wmfcli {

namespace {

// The largest image surface Cairo makes; vector outputs keep the same bound (341 inches).
constexpr int32_t kMaxSide = 32767;
constexpr double kPointsPerPixel = 72.0 / 96.0;

bool sameFile(const std::string &a, const std::string &b)
{
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The output is written beside its final place and renamed there once complete, so that a
// failed run leaves the old file (or none) and never half a picture.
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
    bool created_ = false;  // the temporary file exists and is still ours to remove
};

cairo_surface_t *createSurface(ImageFormat format, TemporaryFile &file, int32_t width,
                               int32_t height)
{
    switch (format) {
    case ImageFormat::Png:
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    case ImageFormat::Svg: {
        cairo_surface_t *surface =
            cairo_svg_surface_create_for_stream(TemporaryFile::write, &file, width, height);
        cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
        return surface;
    }
    case ImageFormat::Pdf:
        return cairo_pdf_surface_create_for_stream(TemporaryFile::write, &file,
                                                   width * kPointsPerPixel,
                                                   height * kPointsPerPixel);
    }
    return nullptr;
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
    if (options.width <= 0 && !(options.dpi > 0 && isfinite(options.dpi))) {
        outcome.error = output + ": the resolution must be a positive number of dots per inch";
        return outcome;
    }
    cairo_surface_t *surface = nullptr;
    std::optional<TemporaryFile> file;
    {
        Source source(input);
        if (!source.ok()) {
            outcome.error = source.error();
            return outcome;
        }
        outcome.opened = true;

        const int32_t pictureWidth = std::max(source.info().pixelWidth, 1);
        const int32_t pictureHeight = std::max(source.info().pixelHeight, 1);
        const double scale = options.width > 0 ? double(options.width) / pictureWidth
                                               : options.dpi / 96.0;
        const double width = options.width > 0 ? options.width
                                               : std::max(1.0, round(pictureWidth * scale));
        const double height = std::max(1.0, round(pictureHeight * scale));
        if (width > kMaxSide || height > kMaxSide) {
            char size[96];
            snprintf(size, sizeof size, "%.0f x %.0f pixels, more than %d a side", width, height,
                     kMaxSide);
            outcome.error = output + ": the picture would be " + size;
            return outcome;
        }

        file.emplace(output);
        if (!file->ok()) {
            outcome.error = file->error();
            return outcome;
        }
        surface = createSurface(format, *file, int32_t(width), int32_t(height));
        cairo_t *cr = cairo_create(surface);
        {
            Renderer renderer(cr, pictureHeight,
                              format == ImageFormat::Pdf ? scale * kPointsPerPixel : scale);
            HostServices *services = source.services();
            outcome.pull = pullObjects(source.get(), services, options.strict,
                                       [&](GraphicObject *object) {
                                           renderer.draw(object);
                                           services->freeObject(services, object);
                                       });
        }
        cairo_destroy(cr);
    }  // the source is shut down here, before the output is written

    cairo_status_t status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS) {
        if (format == ImageFormat::Png)
            status = cairo_surface_write_to_png_stream(surface, TemporaryFile::write, &*file);
        cairo_surface_finish(surface);
        if (status == CAIRO_STATUS_SUCCESS)
            status = cairo_surface_status(surface);
    }
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        outcome.error = file->failure(status);
        return outcome;
    }
    if (!file->commit()) {
        outcome.error = file->error();
        return outcome;
    }
    outcome.written = true;
    return outcome;
}

} // namespace wmfcli
