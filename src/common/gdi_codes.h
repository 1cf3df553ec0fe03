// The format's own codes that several subsystems test: record functions, pen and brush
// styles, background modes and text-alignment flags, each named once.
#pragma once

#include <stdint.h>

namespace wmfsrc {

// Record functions.
constexpr int32_t kMetaCreatePalette = 0x00F7;
constexpr int32_t kMetaDibCreatePatternBrush = 0x0142;
constexpr int32_t kMetaCreatePenIndirect = 0x02FA;
constexpr int32_t kMetaCreateFontIndirect = 0x02FB;
constexpr int32_t kMetaCreateBrushIndirect = 0x02FC;
constexpr int32_t kMetaCreateRegion = 0x06FF;

// Pen styles (PS_) and brush styles (BS_).
constexpr int32_t kPenNull = 5;
constexpr int32_t kBrushSolid = 0;
constexpr int32_t kBrushNull = 1;
constexpr int32_t kBrushHatched = 2;
constexpr int32_t kBrushPattern = 3;
constexpr int32_t kBrushDibPattern = 5;

// Background modes and text alignment.
constexpr int32_t kBkModeOpaque = 2;
constexpr int32_t kTextAlignUpdateCP = 0x0001;

// Escapements are tenths of a degree.
constexpr int32_t kFullCircle = 3600;

} // namespace wmfsrc
