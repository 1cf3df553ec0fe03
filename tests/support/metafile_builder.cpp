// Writes metafiles for tests.
#include "tests/support/metafile_builder.h"

#include <stdio.h>

#include <stdexcept>
#include <string>

namespace wmftest {

namespace {

// Low byte first, whatever the byte order of the machine; bits above the lowest 16 are dropped.
void put16(Bytes &out, unsigned value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void put32(Bytes &out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

// Negative values come out in two's complement, so -1 is written as FF FF. Nothing checks the
// range: 65535 gives the same bytes as -1.
Params &Params::s16(int value)
{
    put16(data_, static_cast<unsigned>(value) & 0xFFFF);
    return *this;
}

Params &Params::u16(unsigned value)
{
    put16(data_, value);
    return *this;
}

Params &Params::u32(uint32_t value)
{
    put32(data_, value);
    return *this;
}

Params &Params::u8(unsigned value)
{
    data_.push_back(static_cast<uint8_t>(value));
    return *this;
}

Params &Params::color(uint8_t red, uint8_t green, uint8_t blue)
{
    data_.insert(data_.end(), {red, green, blue, 0});
    return *this;
}

Params &Params::colorRef(uint8_t red, uint8_t green, uint8_t blue, uint8_t kind)
{
    data_.insert(data_.end(), {red, green, blue, kind});
    return *this;
}

Params &Params::bytes(const Bytes &more)
{
    data_.insert(data_.end(), more.begin(), more.end());
    return *this;
}

Params &Params::zeros(size_t count)
{
    data_.insert(data_.end(), count, 0);
    return *this;
}

Metafile &Metafile::record(uint16_t function, std::initializer_list<int> words)
{
    // Words are written in the order given, so callers must list them as the file stores them,
    // which for most corner and point records is the reverse of the usual x, y order.
    Params params;
    for (int word : words)
        params.s16(word);
    return record(function, params);
}

Metafile &Metafile::record(uint16_t function, const Params &params)
{
    return record(function, params.data());
}

Metafile &Metafile::record(uint16_t function, const Bytes &params)
{
    // Records hold whole words; an odd parameter block is padded.
    Bytes padded = params;
    if (padded.size() % 2)
        padded.push_back(0);
    // The size counts itself (two words) and the function number (one), hence the 3: a rectangle
    // with four parameters is 7 words long.
    return recordWithSize(static_cast<uint32_t>(3 + padded.size() / 2), function, padded);
}

Metafile &Metafile::recordWithSize(uint32_t sizeWords, uint16_t function, const Bytes &params)
{
    // The size is written as given and not compared with the parameters, which lets a test declare
    // a record longer or shorter than it is. Parameters are not padded here either; an odd number
    // of bytes moves every later record off its word boundary.
    put32(records_, sizeWords);
    put16(records_, function);
    records_.insert(records_.end(), params.begin(), params.end());
    return *this;
}

Metafile &Metafile::escapedRecord(uint16_t function, const Bytes &params)
{
    const uint32_t sizeWords = static_cast<uint32_t>(3 + (params.size() + 1) / 2);
    // Only a size whose lowest byte is 0x0A, a newline, can be written in this form, so any other
    // is refused before a byte is appended.
    if ((sizeWords & 0xFF) != 0x0A)
        throw std::invalid_argument("escaped record of " + std::to_string(sizeWords) + " words");
    // The newline byte becomes the two characters backslash and n, so the size field takes five
    // bytes and not four. For 266 words (0x10A) it reads 5C 6E 01 00 00, and everything behind it
    // stands one byte later than in a plain record.
    records_.insert(records_.end(), {0x5C, 0x6E});
    records_.push_back(static_cast<uint8_t>((sizeWords >> 8) & 0xFF));
    records_.push_back(static_cast<uint8_t>((sizeWords >> 16) & 0xFF));
    records_.push_back(static_cast<uint8_t>((sizeWords >> 24) & 0xFF));
    put16(records_, function);
    records_.insert(records_.end(), params.begin(), params.end());
    if (params.size() % 2)
        records_.push_back(0);
    return *this;
}

Metafile &Metafile::raw(const Bytes &bytes)
{
    // Appends without framing, padding or checks, which also allows the records of one metafile to
    // be spliced into another.
    records_.insert(records_.end(), bytes.begin(), bytes.end());
    return *this;
}

Metafile &Metafile::eof()
{
    return record(fn::EOF_RECORD, Bytes{});
}

// Corner parameters stand in reverse order: bottom, right, top, left.
Metafile &Metafile::rectangle(int left, int top, int right, int bottom)
{
    return record(fn::RECTANGLE, {bottom, right, top, left});
}

Metafile &Metafile::setWindowExt(int x, int y)
{
    // This and the other coordinate pairs below are stored y first, while the methods take x
    // first.
    return record(fn::SETWINDOWEXT, {y, x});
}
Metafile &Metafile::setWindowOrg(int x, int y)
{
    return record(fn::SETWINDOWORG, {y, x});
}
Metafile &Metafile::setViewportExt(int x, int y)
{
    return record(fn::SETVIEWPORTEXT, {y, x});
}
Metafile &Metafile::setViewportOrg(int x, int y)
{
    return record(fn::SETVIEWPORTORG, {y, x});
}
Metafile &Metafile::setMapMode(int mode)
{
    return record(fn::SETMAPMODE, {mode});
}
Metafile &Metafile::moveTo(int x, int y)
{
    return record(fn::MOVETO, {y, x});
}
Metafile &Metafile::lineTo(int x, int y)
{
    return record(fn::LINETO, {y, x});
}

Metafile &Metafile::pen(int style, int width, uint8_t red, uint8_t green, uint8_t blue)
{
    // The width is stored as a point of which only x is used, so a zero word for y stands between
    // the width and the colour.
    return record(fn::CREATEPENINDIRECT,
                  Params().s16(style).s16(width).s16(0).color(red, green, blue));
}

Metafile &Metafile::brush(int style, uint8_t red, uint8_t green, uint8_t blue, int hatch)
{
    return record(fn::CREATEBRUSHINDIRECT, Params().s16(style).color(red, green, blue).s16(hatch));
}

Metafile &Metafile::font(int height, int width, int escapement, int weight, const char *face,
                         uint8_t charset, uint8_t pitchAndFamily, uint8_t italic, uint8_t underline,
                         uint8_t strikeOut)
{
    Params p;
    // The escapement is written twice, the second time as the orientation of the characters, so
    // both angles agree.
    p.s16(height).s16(width).s16(escapement).s16(escapement).s16(weight);
    p.u8(italic).u8(underline).u8(strikeOut).u8(charset).u8(0).u8(0).u8(0).u8(pitchAndFamily);
    // The face name ends with a zero byte and is not filled up to a fixed length. "Arial" gives 18
    // + 6 = 24 bytes; with a name that leaves an odd count, record() adds the padding.
    for (const char *c = face; *c; ++c)
        p.u8(static_cast<uint8_t>(*c));
    p.u8(0);
    return record(fn::CREATEFONTINDIRECT, p);
}

Metafile &Metafile::textOut(int x, int y, const std::string &text)
{
    return record(fn::TEXTOUT, textOutParams(x, y, text));
}

Metafile &Metafile::stretchDib(const Bytes &dib, const Placement &p)
{
    Params params;
    params.u32(p.rasterOp).u16(0).s16(p.sourceHeight).s16(p.sourceWidth);
    params.s16(p.sourceY).s16(p.sourceX).s16(p.height).s16(p.width).s16(p.y).s16(p.x).bytes(dib);
    return record(fn::STRETCHDIB, params);
}

Metafile &Metafile::stretchBlt(const Bytes &bitmap, const Placement &p, uint16_t function)
{
    Params params;
    params.u32(p.rasterOp).s16(p.sourceHeight).s16(p.sourceWidth).s16(p.sourceY).s16(p.sourceX);
    params.s16(p.height).s16(p.width).s16(p.y).s16(p.x).bytes(bitmap);
    return record(function, params);
}

Metafile &Metafile::bitBlt(const Bytes &bitmap, const Placement &p, uint16_t function)
{
    Params params;
    params.u32(p.rasterOp).s16(p.sourceY).s16(p.sourceX).s16(p.height).s16(p.width);
    params.s16(p.y).s16(p.x);
    return record(function, params.bytes(bitmap));
}

Metafile &Metafile::patternBrush(const Bytes &dib, int style)
{
    return record(fn::DIBCREATEPATTERNBRUSH, Params().s16(style).s16(0).bytes(dib));
}

Metafile &Metafile::select(int index)
{
    return record(fn::SELECTOBJECT, {index});
}
Metafile &Metafile::deleteObject(int index)
{
    return record(fn::DELETEOBJECT, {index});
}

Params textOutParams(int x, int y, const std::string &text)
{
    Params p;
    // The count leaves out the padding byte that keeps y and x on a word boundary: "hello" is
    // written as count 5, five characters, one zero, then y and x, 12 bytes in all.
    p.s16(int(text.size()));
    for (char c : text)
        p.u8(static_cast<uint8_t>(c));
    if (text.size() % 2)
        p.u8(0);
    return p.s16(y).s16(x);
}

Params extTextOutParams(int x, int y, const std::string &text, const std::vector<int> &advances)
{
    Params p;
    p.s16(y).s16(x).s16(int(text.size())).u16(0);
    for (char c : text)
        p.u8(static_cast<uint8_t>(c));
    if (text.size() % 2)
        p.u8(0);
    for (int advance : advances)
        p.s16(advance);
    return p;
}

Params regionParams(const std::vector<std::vector<int>> &scans, RegionBounds bounds)
{
    Params p;
    p.s16(0).s16(6).u32(0).s16(0).s16(int(scans.size())).s16(0);
    p.s16(bounds.left).s16(bounds.top).s16(bounds.right).s16(bounds.bottom);
    for (const std::vector<int> &scan : scans) {
        // A scan needs at least its top and bottom; the count covers only the values after them
        // and is written both before and after the scan. {0, 10, 0, 10, 20, 30} gives 4, and a
        // scan of just two values gives 0.
        const int count = int(scan.size()) - 2;
        p.s16(count);
        for (int v : scan)
            p.s16(v);
        p.s16(count);
    }
    return p;
}

Bytes metaHeader(const MetaHeader &header, uint32_t sizeWords)
{
    Bytes out;
    put16(out, header.type);
    put16(out, header.headerSize);
    put16(out, header.version);
    put32(out, sizeWords);
    put16(out, header.objects); // mtNoObjects
    put32(out, 0);              // mtMaxRecord
    put16(out, 0);              // mtNoParameters
    return out;
}

Bytes dibBytes(const Dib &dib)
{
    Bytes out;
    // An explicit header size wins over the default of 12 or 40. Larger values are filled up with
    // zeros below; smaller ones change only the size field, as the full set of fields is still
    // written.
    const uint32_t headerSize = dib.headerSize ? dib.headerSize : dib.core ? 12 : 40;
    put32(out, headerSize);
    if (dib.core) {
        // Core headers have 16-bit dimensions, so larger values are cut to their low 16 bits.
        put16(out, static_cast<unsigned>(dib.width) & 0xFFFF);
        put16(out, static_cast<unsigned>(dib.height) & 0xFFFF);
        put16(out, 1);
        put16(out, static_cast<unsigned>(dib.bitCount));
    } else {
        put32(out, static_cast<uint32_t>(dib.width));
        put32(out, static_cast<uint32_t>(dib.height));
        put16(out, 1);
        put16(out, static_cast<unsigned>(dib.bitCount) & 0xFFFF);
        put32(out, dib.compression);
        put32(out, static_cast<uint32_t>(dib.pixels.size()));
        put32(out, 3780);
        put32(out, 3780);
        put32(out, dib.colorsUsed);
        put32(out, 0);
    }
    while (out.size() < headerSize)
        out.push_back(0);
    for (const auto &entry : dib.palette) {
        // Palette entries are held as red, green, blue and stored in reverse; outside core bitmaps
        // a fourth, zero byte follows.
        out.insert(out.end(), {entry[2], entry[1], entry[0]});
        if (!dib.core)
            out.push_back(0);
    }
    for (uint32_t mask : dib.masks)
        put32(out, mask);
    out.insert(out.end(), dib.pixels.begin(), dib.pixels.end());
    return out;
}

Bytes paddedRows(const std::vector<Bytes> &rows)
{
    Bytes out;
    for (const Bytes &row : rows) {
        out.insert(out.end(), row.begin(), row.end());
        // The outer remainder keeps full rows unchanged: 9 bytes get 3 zeros, 8 bytes get none
        // where 4 - 0 would add four.
        out.insert(out.end(), (4 - row.size() % 4) % 4, 0);
    }
    return out;
}

Bytes Metafile::bare(const MetaHeader &header) const
{
    // The size is in words and includes the header: a rectangle of 7 words and an end record of 3
    // give 19. An odd number of record bytes is rounded down.
    Bytes out = metaHeader(header, static_cast<uint32_t>(9 + records_.size() / 2));
    out.insert(out.end(), records_.begin(), records_.end());
    return out;
}

Bytes Metafile::placeable(const PlaceableBox &box, const MetaHeader &header) const
{
    // The placeable header takes 22 bytes, and a complete metafile with its own header follows.
    Bytes out = {0xD7, 0xCD, 0xC6, 0x9A};
    put16(out, 0); // handle
    for (int16_t v : {box.left, box.top, box.right, box.bottom, box.unitsPerInch})
        put16(out, static_cast<uint16_t>(v));
    put32(out, 0); // reserved
    put16(out, 0); // checksum, not verified by readers
    const Bytes meta = bare(header);
    out.insert(out.end(), meta.begin(), meta.end());
    return out;
}

Bytes epsWrap(const Bytes &metafile, int64_t sectionOffset, int64_t sectionLength)
{
    const std::string postscript = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 72\n";
    const uint32_t psOffset = 30;
    // The binary header is 30 bytes long: four signature bytes, six 32-bit fields and the
    // checksum. The PostScript text of 49 bytes follows, so the metafile starts at 79.
    const uint32_t wmfOffset = psOffset + static_cast<uint32_t>(postscript.size());
    Bytes out = {0xC5, 0xD0, 0xD3, 0xC6};
    put32(out, psOffset);
    put32(out, static_cast<uint32_t>(postscript.size()));
    // A negative argument selects the true value, so 0 can be passed as a real offset or length.
    // An override changes only what the header claims; the metafile itself stays where it is.
    put32(out, sectionOffset >= 0 ? static_cast<uint32_t>(sectionOffset) : wmfOffset);
    put32(out, sectionLength >= 0 ? static_cast<uint32_t>(sectionLength)
                                  : static_cast<uint32_t>(metafile.size()));
    put32(out, 0);      // TIFF section offset
    put32(out, 0);      // TIFF section length
    put16(out, 0xFFFF); // checksum
    out.insert(out.end(), postscript.begin(), postscript.end());
    out.insert(out.end(), metafile.begin(), metafile.end());
    return out;
}

Metafile &save(Metafile &m)
{
    return m.record(fn::SAVEDC, {});
}

Metafile &restore(Metafile &m, int level)
{
    return m.record(fn::RESTOREDC, {level});
}

Metafile &clip(Metafile &m, int left, int top, int right, int bottom)
{
    return m.record(fn::INTERSECTCLIPRECT, {bottom, right, top, left});
}

Params polyPolygonParams(const std::vector<std::vector<int>> &polygons)
{
    Params p;
    p.s16(int(polygons.size()));
    for (const auto &polygon : polygons)
        p.s16(int(polygon.size() / 2));
    for (const auto &polygon : polygons)
        for (int v : polygon)
            p.s16(v);
    return p;
}

bool writeFile(const std::string &path, const Bytes &data)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = fwrite(data.data(), 1, data.size(), file) == data.size();
    return fclose(file) == 0 && ok;
}

} // namespace wmftest
