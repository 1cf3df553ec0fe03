// Logical palettes. A palette is the object table's copy of its META_CREATEPALETTE parameters:
// the version, the number of entries, then each entry as red, green, blue and flags. The
// records that change a palette change that copy, so a palette selected again later keeps
// their changes. Colours are resolved when an attribute object is built, so a change of the
// palette marks all three as changed.
#include "objects/palette.h"

#include "base/changes.h"
#include "base/reader.h"
#include "common/gdi_codes.h"
#include "objects/object_table.h"

namespace wmfsrc {

namespace {

constexpr uint32_t kPaletteHeaderBytes = 4;     // version, number of entries
constexpr uint32_t kEntryBytes = 4;             // red, green, blue, flags
constexpr uint8_t kReservedForAnimation = 0x01; // PC_RESERVED

// The entries of the selected palette, count of them, kept in the object table's copy; null
// when no palette is selected or its entry no longer holds one.
uint8_t *selectedEntries(const WMFsrc *src, uint32_t &count)
{
    count = 0;
    const ObjectTable &t = src->objects;
    const int32_t index = src->current.palette;
    if (index < 0 || index >= t.slotCount)
        return nullptr;
    ObjectSlot &slot = t.slots[index];
    uint8_t *data = storedDataToChange(slot);
    if (!slot.inUse || slot.recordFunction != kMetaCreatePalette || !data ||
        slot.dataBytes < kPaletteHeaderBytes)
        return nullptr;
    const uint32_t declared = readUShort(data + 2);
    const uint32_t held = (slot.dataBytes - kPaletteHeaderBytes) / kEntryBytes;
    count = declared < held ? declared : held;
    return data + kPaletteHeaderBytes;
}

// The entries of a META_SETPALENTRIES or META_ANIMATEPALETTE: the first one, the number, then
// each entry. Replaces those the selected palette has and the rule allows.
template <class Replaces> Outcome changeEntries(WMFsrc *src, Replaces replaces)
{
    RecordCursor cursor;
    // A record larger than the buffer changes nothing, as a record the reader does not know.
    if (!takeRecord(src, cursor))
        return skipRecord(src) ? Outcome::Done : failed();
    uint32_t start, number;
    if (!cursor.readUShort(start) || !cursor.readUShort(number))
        return Outcome::Done;
    uint32_t count;
    uint8_t *entries = selectedEntries(src, count);
    if (!entries)
        return Outcome::Done;
    const uint32_t given = cursor.left() / kEntryBytes < number ? cursor.left() / kEntryBytes
                                                                : number;
    const uint8_t *from = cursor.takeArray(given, kEntryBytes);
    for (uint32_t i = 0; i < given && start + i < count; ++i) {
        uint8_t *entry = entries + (start + i) * kEntryBytes;
        if (!replaces(entry))
            continue;
        for (uint32_t k = 0; k < kEntryBytes; ++k)
            entry[k] = from[i * kEntryBytes + k];
    }
    markChanged(src, kEveryChange);
    return Outcome::Done;
}

} // namespace

Color paletteColor(const WMFsrc *src, ColorRef ref)
{
    uint32_t count;
    const uint8_t *entries = selectedEntries(src, count);
    if (!entries || count == 0)
        return Color{0, 0, 0};
    const uint32_t index = ref.red | uint32_t{ref.green} << 8;
    const uint8_t *entry = entries + (index < count ? index : 0) * kEntryBytes;
    return Color{entry[0], entry[1], entry[2]};
}

Outcome selectPalette(WMFsrc *src)
{
    return applyShortParams<1>(src, [src](const int32_t *params) {
        const ObjectSlot *slot = findObjectSlot(src, params[0]);
        if (!slot || !slot->inUse || slot->recordFunction != kMetaCreatePalette)
            return;
        src->current.palette = params[0];
        markChanged(src, kEveryChange);
    });
}

Outcome setPalEntries(WMFsrc *src)
{
    return changeEntries(src, [](const uint8_t *) { return true; });
}

Outcome animatePalette(WMFsrc *src)
{
    return changeEntries(
        src, [](const uint8_t *entry) { return (entry[3] & kReservedForAnimation) != 0; });
}

} // namespace wmfsrc
