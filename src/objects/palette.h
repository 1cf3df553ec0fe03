// Logical palettes: the palette META_SELECTPALETTE makes current, the records that change its
// entries, and the colour that a colour reference stands for through it.
#pragma once

#include "base/context.h"

namespace wmfsrc {

// The colour of a palette index: its entry of the selected palette, entry 0 for an index beyond
// the palette, black without a palette or with an empty one.
Color paletteColor(const WMFsrc *src, ColorRef ref);

// The colour a reference stands for: through the selected palette for a palette index, the
// three bytes themselves for any other kind. Inline, since every attribute object resolves its
// colours and nearly none names an index.
inline Color resolveColor(const WMFsrc *src, ColorRef ref)
{
    if (ref.kind != kColorRefPaletteIndex) [[likely]]
        return Color{ref.red, ref.green, ref.blue};
    return paletteColor(src, ref);
}

// META_SELECTPALETTE: the palette of the object index becomes current; an index that holds no
// palette changes nothing. Failed when the record cannot be buffered.
Outcome selectPalette(WMFsrc *src);

// META_SETPALENTRIES: replaces entries of the selected palette from the record's first one;
// entries beyond the palette are ignored. Failed when the record cannot be buffered.
Outcome setPalEntries(WMFsrc *src);

// META_ANIMATEPALETTE: the same for the entries that their palette reserves for animation
// (PC_RESERVED), the only ones an animation replaces. Failed as setPalEntries.
Outcome animatePalette(WMFsrc *src);

} // namespace wmfsrc
