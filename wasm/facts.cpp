// The observer that passes what the records say beyond their objects on to the JavaScript host.
#include "facts.h"

#include "imports.h"

namespace wmfjs {

namespace {

int32_t pictureOf(void *context)
{
    return *static_cast<int32_t *>(context);
}

void blit(void *context, const GraphicObject *object, uint32_t rasterOp, const GoFill *brush)
{
    wmfjsBlit(pictureOf(context), object, rasterOp, brush);
}

void widePixels(void *context, const ImageFields *image, uint32_t rowIndex, uint32_t firstColumn,
                const uint8_t *pixels, uint32_t count)
{
    wmfjsWidePixels(pictureOf(context), image, rowIndex, firstColumn, pixels, count);
}

void advances(void *context, const GraphicObject *text, const uint8_t *values, uint32_t count,
              double stepX, double stepY)
{
    wmfjsAdvances(pictureOf(context), text, values, count, stepX, stepY);
}

void font(void *context, const GraphicObject *object, int32_t storedHeight)
{
    wmfjsFont(pictureOf(context), object, storedHeight);
}

} // namespace

wmfsrc::RecordObserver factsObserver(int32_t *picture)
{
    return {picture, blit, widePixels, advances, font};
}

} // namespace wmfjs
