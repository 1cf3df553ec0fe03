// Writes metafiles for tests, record by record, in any of the three containers, including
// malformed ones: any size field, escaped headers, truncated data.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace wmftest {

using Bytes = std::vector<uint8_t>;

// Record function numbers.
namespace fn {
constexpr uint16_t EOF_RECORD = 0x0000;
constexpr uint16_t SAVEDC = 0x001E;
constexpr uint16_t CREATEPALETTE = 0x00F7;
constexpr uint16_t SETBKMODE = 0x0102;
constexpr uint16_t SETMAPMODE = 0x0103;
constexpr uint16_t SETROP2 = 0x0104;
constexpr uint16_t RESTOREDC = 0x0127;
constexpr uint16_t INVERTREGION = 0x012A;
constexpr uint16_t PAINTREGION = 0x012B;
constexpr uint16_t SELECTCLIPREGION = 0x012C;
constexpr uint16_t SELECTOBJECT = 0x012D;
constexpr uint16_t SETTEXTALIGN = 0x012E;
constexpr uint16_t DIBCREATEPATTERNBRUSH = 0x0142;
constexpr uint16_t DELETEOBJECT = 0x01F0;
constexpr uint16_t SETBKCOLOR = 0x0201;
constexpr uint16_t SETTEXTCOLOR = 0x0209;
constexpr uint16_t SETWINDOWORG = 0x020B;
constexpr uint16_t SETWINDOWEXT = 0x020C;
constexpr uint16_t SETVIEWPORTORG = 0x020D;
constexpr uint16_t SETVIEWPORTEXT = 0x020E;
constexpr uint16_t OFFSETWINDOWORG = 0x020F;
constexpr uint16_t OFFSETVIEWPORTORG = 0x0211;
constexpr uint16_t LINETO = 0x0213;
constexpr uint16_t MOVETO = 0x0214;
constexpr uint16_t FILLREGION = 0x0228;
constexpr uint16_t CREATEPENINDIRECT = 0x02FA;
constexpr uint16_t CREATEFONTINDIRECT = 0x02FB;
constexpr uint16_t CREATEBRUSHINDIRECT = 0x02FC;
constexpr uint16_t POLYGON = 0x0324;
constexpr uint16_t POLYLINE = 0x0325;
constexpr uint16_t SETPALENTRIES = 0x0037;
constexpr uint16_t REALIZEPALETTE = 0x0035; // passed over by the reader: no object, no state
constexpr uint16_t SELECTPALETTE = 0x0234;
constexpr uint16_t ANIMATEPALETTE = 0x0436;
constexpr uint16_t SCALEWINDOWEXT = 0x0410;
constexpr uint16_t SCALEVIEWPORTEXT = 0x0412;
constexpr uint16_t INTERSECTCLIPRECT = 0x0416;
constexpr uint16_t ELLIPSE = 0x0418;
constexpr uint16_t RECTANGLE = 0x041B;
constexpr uint16_t TEXTOUT = 0x0521;
constexpr uint16_t POLYPOLYGON = 0x0538;
constexpr uint16_t ROUNDRECT = 0x061C;
constexpr uint16_t PATBLT = 0x061D;
constexpr uint16_t CREATEREGION = 0x06FF;
constexpr uint16_t ARC = 0x0817;
constexpr uint16_t PIE = 0x081A;
constexpr uint16_t CHORD = 0x0830;
constexpr uint16_t BITBLT = 0x0922;
constexpr uint16_t DIBBITBLT = 0x0940;
constexpr uint16_t EXTTEXTOUT = 0x0A32;
constexpr uint16_t STRETCHBLT = 0x0B23;
constexpr uint16_t DIBSTRETCHBLT = 0x0B41;
constexpr uint16_t STRETCHDIB = 0x0F43;
} // namespace fn

// Little-endian parameter bytes.
class Params {
public:
    Params &s16(int value);
    Params &u16(unsigned value);
    Params &u32(uint32_t value);
    Params &u8(unsigned value);
    Params &color(uint8_t red, uint8_t green, uint8_t blue);
    // A colour reference with its fourth byte: 1 for a palette index (red the index's low byte,
    // green its high byte), 2 for a palette-relative RGB; a palette entry's flags likewise.
    Params &colorRef(uint8_t red, uint8_t green, uint8_t blue, uint8_t kind);
    Params &bytes(const Bytes &more);
    Params &zeros(size_t count);
    const Bytes &data() const { return data_; }

private:
    Bytes data_;
};

// Where an image record puts its bitmap: the destination, the part of the bitmap it takes and
// the raster operation.
struct Placement {
    int x = 0, y = 0, width = 10, height = 10;
    int sourceWidth = 0, sourceHeight = 0; // 0: the bitmap's own
    uint32_t rasterOp = 0x00CC0020;        // SRCCOPY
    int sourceX = 0, sourceY = 0;          // the source rectangle's origin
};

// The parameters of META_TEXTOUT: the string's length, the string padded to a whole word, then
// the position, y before x.
Params textOutParams(int x, int y, const std::string &text);

// The parameters of META_EXTTEXTOUT without a rectangle (options 0): the position, y before x,
// the string's length, the options, the string padded to a whole word, then one advance for
// each byte.
Params extTextOutParams(int x, int y, const std::string &text, const std::vector<int> &advances);

// A stored region as META_CREATEREGION holds it: 22 bytes of header with the scan count and the
// bounds, then each scan as a count, top, bottom, the left and right of each span, the count
// again. A scan is given as {top, bottom, left, right, left, right...}.
struct RegionBounds {
    int left = 0, top = 0, right = 10, bottom = 10;
};
Params regionParams(const std::vector<std::vector<int>> &scans, RegionBounds bounds = {});

struct MetaHeader {
    uint16_t type = 1;       // memory
    uint16_t headerSize = 9; // words
    uint16_t version = 0x0300;
    uint16_t objects = 0; // the object table's size, which GDI's player needs and ours ignores
};

struct PlaceableBox {
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    int16_t unitsPerInch = 0;
};

class Metafile {
public:
    // A record whose parameters are 16-bit words, in record order.
    Metafile &record(uint16_t function, std::initializer_list<int> words);
    Metafile &record(uint16_t function, const Params &params);
    Metafile &record(uint16_t function, const Bytes &params);
    // A record with whatever size field is given, followed by the given bytes.
    Metafile &recordWithSize(uint32_t sizeWords, uint16_t function, const Bytes &params);
    // A record whose size field starts with the escape 5C 6E standing for a byte 0x0A: the
    // record's size in words must end in the byte 0x0A.
    Metafile &escapedRecord(uint16_t function, const Bytes &params);
    Metafile &raw(const Bytes &bytes);
    Metafile &eof();

    // Common records, with their parameters in natural order (x before y, left before right).
    Metafile &rectangle(int left, int top, int right, int bottom);
    Metafile &setWindowExt(int x, int y);
    Metafile &setWindowOrg(int x, int y);
    Metafile &setViewportExt(int x, int y);
    Metafile &setViewportOrg(int x, int y);
    Metafile &setMapMode(int mode);
    Metafile &moveTo(int x, int y);
    Metafile &lineTo(int x, int y);
    Metafile &pen(int style, int width, uint8_t red, uint8_t green, uint8_t blue);
    Metafile &brush(int style, uint8_t red, uint8_t green, uint8_t blue, int hatch = 0);
    // A font record: height, width, escapement, weight, italic, underline, strike-out, charset,
    // pitch and family, face name.
    Metafile &font(int height, int width = 0, int escapement = 0, int weight = 400,
                   const char *face = "Arial", uint8_t charset = 0, uint8_t pitchAndFamily = 0,
                   uint8_t italic = 0, uint8_t underline = 0, uint8_t strikeOut = 0);
    Metafile &textOut(int x, int y, const std::string &text);
    // META_STRETCHDIB: raster operation, colour usage, source height and width, source origin,
    // destination height and width, destination origin, then the DIB.
    Metafile &stretchDib(const Bytes &dib, const Placement &placement = {});
    // META_DIBSTRETCHBLT, or META_STRETCHBLT with a device-dependent bitmap: raster operation,
    // source height and width, source origin, destination height and width, destination
    // origin, then the bitmap.
    Metafile &stretchBlt(const Bytes &bitmap, const Placement &placement,
                         uint16_t function = fn::DIBSTRETCHBLT);
    // META_DIBBITBLT, or META_BITBLT with a device-dependent bitmap: raster operation, source
    // origin, destination height and width, destination origin, then the bitmap.
    Metafile &bitBlt(const Bytes &bitmap, const Placement &placement,
                     uint16_t function = fn::DIBBITBLT);
    // META_DIBCREATEPATTERNBRUSH: the brush style (5, BS_DIBPATTERNPT, by default), the colour
    // usage, then the bitmap.
    Metafile &patternBrush(const Bytes &dib, int style = 5);
    Metafile &select(int index);
    Metafile &deleteObject(int index);

    const Bytes &records() const { return records_; }

    Bytes bare(const MetaHeader &header = {}) const;
    Bytes placeable(const PlaceableBox &box, const MetaHeader &header = {}) const;

private:
    Bytes records_;
};

Bytes metaHeader(const MetaHeader &header, uint32_t sizeWords);

// A packed device-independent bitmap: header, colour table or masks, then the stored rows.
struct Dib {
    int32_t width = 1, height = 1;
    int bitCount = 1;
    uint32_t compression = 0; // BI_RGB, BI_RLE8 1, BI_RLE4 2, BI_BITFIELDS 3
    bool core = false;        // a 12-byte core header with three-byte colours
    uint32_t headerSize = 0;  // 0: 12 or 40 as the header kind says
    uint32_t colorsUsed = 0;
    std::vector<std::vector<uint8_t>> palette; // red, green, blue of each stored entry
    std::vector<uint32_t> masks;               // the BI_BITFIELDS masks
    Bytes pixels;                              // the stored rows, as they are
};
Bytes dibBytes(const Dib &dib);

// Rows of a bitmap, each padded to a multiple of 4 bytes.
Bytes paddedRows(const std::vector<Bytes> &rows);

// A DOS EPS binary file: its 30-byte header, a PostScript section, then the given metafile
// section. sectionOffset and sectionLength override the header's fields when not -1.
Bytes epsWrap(const Bytes &metafile, int64_t sectionOffset = -1, int64_t sectionLength = -1);

// META_SAVEDC; META_RESTOREDC of a level (-1: the state saved last); META_INTERSECTCLIPRECT
// of the box, in natural order.
Metafile &save(Metafile &m);
Metafile &restore(Metafile &m, int level = -1);
Metafile &clip(Metafile &m, int left, int top, int right, int bottom);

// The parameters of META_POLYPOLYGON: the count of polygons, each one's count of points, then
// every point, x before y.
Params polyPolygonParams(const std::vector<std::vector<int>> &polygons);

// Writes the bytes to a new file at path; false when it could not be written whole.
bool writeFile(const std::string &path, const Bytes &data);

} // namespace wmftest
