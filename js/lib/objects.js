// The graphic objects decoded from the module's memory into plain objects, read at the offsets a
// 32-bit host sees (include/wmfsrc/host.h), with the field names of the converter's JSON dump.
// Colours are "#rrggbb"; text and face names are their bytes as stored, one character a byte.

export const TYPE_NAMES = {
  1: 'GO_END',
  4: 'GO_POLYLINE',
  5: 'GO_CIRCLE_ARC',
  6: 'GO_ELLIPSE_ARC',
  8: 'GO_POLYGON',
  10: 'GO_RECT',
  11: 'GO_ROUNDRECT',
  12: 'GO_CIRCLE',
  13: 'GO_ELLIPSE',
  14: 'GO_CIRCLE_PIE',
  15: 'GO_ELLIPSE_PIE',
  17: 'GO_REGION',
  18: 'GO_TEXT',
  22: 'GO_IMAGE',
  24: 'GO_PATTERN',
  27: 'GO_CLIP',
  28: 'GO_PEN',
  29: 'GO_FILL',
  30: 'GO_FONT',
  37: 'GO_TEXT_CLIP',
};

// Signed and unsigned 32-bit fields of a layout, in the dump's order: [name, offset, signed].
const I = true;
const U = false;
const LAYOUTS = {
  GO_RECT: [['x1', 0x10, I], ['y1', 0x14, I], ['x2', 0x18, I], ['y2', 0x1c, I]],
  GO_ROUNDRECT: [
    ['x1', 0x10, I], ['y1', 0x14, I], ['x2', 0x18, I], ['y2', 0x1c, I],
    ['cornerWidth', 0x20, I], ['cornerHeight', 0x24, I],
  ],
  GO_CIRCLE: [['cx', 0x10, I], ['cy', 0x14, I], ['radius', 0x18, I]],
  GO_ELLIPSE: [
    ['cx', 0x10, I], ['cy', 0x14, I], ['xAxisX', 0x18, I], ['xAxisY', 0x1c, I],
    ['yAxisX', 0x20, I], ['yAxisY', 0x24, I],
  ],
  GO_CIRCLE_ARC: [
    ['cx', 0x14, I], ['cy', 0x18, I], ['startX', 0x1c, I], ['startY', 0x20, I],
    ['endX', 0x24, I], ['endY', 0x28, I], ['radius', 0x2c, I],
  ],
  GO_ELLIPSE_ARC: [
    ['cx', 0x10, I], ['cy', 0x14, I], ['xAxisX', 0x18, I], ['xAxisY', 0x1c, I],
    ['yAxisX', 0x20, I], ['yAxisY', 0x24, I], ['startX', 0x28, I], ['startY', 0x2c, I],
    ['endX', 0x30, I], ['endY', 0x34, I],
  ],
  GO_CIRCLE_PIE: [
    ['closure', 0x14, U], ['cx', 0x18, I], ['cy', 0x1c, I], ['startX', 0x20, I],
    ['startY', 0x24, I], ['endX', 0x28, I], ['endY', 0x2c, I], ['radius', 0x30, I],
  ],
  GO_ELLIPSE_PIE: [
    ['closure', 0x10, U], ['cx', 0x14, I], ['cy', 0x18, I], ['xAxisX', 0x1c, I],
    ['xAxisY', 0x20, I], ['yAxisX', 0x24, I], ['yAxisY', 0x28, I], ['startX', 0x2c, I],
    ['startY', 0x30, I], ['endX', 0x34, I], ['endY', 0x38, I],
  ],
};

const CORNERS = [
  ['corner1X', 0x00, I], ['corner1Y', 0x04, I], ['corner2X', 0x08, I], ['corner2Y', 0x0c, I],
  ['corner3X', 0x10, I], ['corner3Y', 0x14, I],
];
const IMAGE = [
  ['width', 0x18, U], ['height', 0x1c, U], ['bitsPerPixel', 0x20, U], ['rowBytes', 0x24, U],
  ['topDown', 0x28, U], ['colorModel', 0x2c, U],
];
const LOGFONT_WORDS = [
  ['lfHeight', 0], ['lfWidth', 4], ['lfEscapement', 8], ['lfOrientation', 12], ['lfWeight', 16],
];
const LOGFONT_BYTES = [
  'lfItalic', 'lfUnderline', 'lfStrikeOut', 'lfCharSet', 'lfOutPrecision', 'lfClipPrecision',
  'lfQuality', 'lfPitchAndFamily',
];

// Reads one object's fields through the module's exports for the blocks whose layout is the
// host's (colour tables, scans and their spans).
export class Decoder {
  constructor(exports) {
    this.exports = exports;
    this.view = null;
  }

  // A view of the memory as it is now: it is replaced whenever the memory grows.
  get memory() {
    const buffer = this.exports.memory.buffer;
    if (!this.view || this.view.buffer !== buffer) this.view = new DataView(buffer);
    return this.view;
  }

  fields(out, base, layout) {
    const m = this.memory;
    for (const [name, offset, signed] of layout)
      out[name] = signed ? m.getInt32(base + offset, true) : m.getUint32(base + offset, true);
    return out;
  }

  color(at) {
    const m = this.memory;
    return '#' + [0, 1, 2].map((i) => m.getUint8(at + i).toString(16).padStart(2, '0')).join('');
  }

  // Bytes up to the first NUL, at most n, one character a byte.
  chars(at, n) {
    const bytes = new Uint8Array(this.memory.buffer, at, n);
    let end = bytes.indexOf(0);
    if (end < 0) end = n;
    return String.fromCharCode.apply(null, bytes.subarray(0, end));
  }

  // A NUL-terminated block of any length.
  cString(at) {
    const memory = new Uint8Array(this.memory.buffer);
    let end = at;
    while (memory[end] !== 0) ++end;
    let text = '';
    for (let i = at; i < end; i += 8192)
      text += String.fromCharCode.apply(null, memory.subarray(i, Math.min(end, i + 8192)));
    return text;
  }

  points(list) {
    if (!list) return null;
    const m = this.memory;
    const count = m.getInt32(list, true);
    const points = new Array(Math.max(0, count));
    for (let i = 0; i < count; ++i)
      points[i] = [m.getInt32(list + 4 + 8 * i, true), m.getInt32(list + 8 + 8 * i, true)];
    return points;
  }

  colorTable(table) {
    if (!table) return null;
    const n = this.exports.wmfjs_color_count(table);
    const colors = new Array(n);
    for (let i = 0; i < n; ++i) colors[i] = this.color(table + 4 + 3 * i);
    return colors;
  }

  imageFields(out, base, corners) {
    if (corners) this.fields(out, base, CORNERS);
    this.fields(out, base, IMAGE);
    out.colorTable = this.colorTable(this.memory.getUint32(base + 0x30, true));
    return out;
  }

  fontDesc(d) {
    if (!d) return null;
    const m = this.memory;
    const desc = { faceName: this.chars(d, 32) };
    this.fields(desc, d, [
      ['bold', 0x20, U], ['italic', 0x24, U], ['underline', 0x28, U], ['strikeOut', 0x2c, U],
      ['family', 0x38, U], ['pitch', 0x3c, U], ['charset', 0x40, U], ['hasLogFont', 0x44, U],
    ]);
    const lf = d + 0x48;
    const logFont = {};
    for (const [name, offset] of LOGFONT_WORDS) logFont[name] = m.getInt32(lf + offset, true);
    LOGFONT_BYTES.forEach((name, i) => (logFont[name] = m.getUint8(lf + 20 + i)));
    logFont.lfFaceName = this.chars(lf + 28, 32);
    desc.logFont = logFont;
    return desc;
  }

  scans(list) {
    const e = this.exports;
    const m = this.memory;
    const n = e.wmfjs_scan_count(list);
    const scans = new Array(n);
    for (let i = 0; i < n; ++i) {
      const entry = list + 4 + 20 * i;
      const count = e.wmfjs_span_count(entry);
      const pairs = e.wmfjs_spans(entry);
      const spans = new Array(count);
      const view = this.memory;
      for (let k = 0; k < count; ++k)
        spans[k] = [view.getInt32(pairs + 8 * k, true), view.getInt32(pairs + 8 * k + 4, true)];
      scans[i] = { top: m.getInt32(entry, true), bottom: m.getInt32(entry + 4, true), spans };
    }
    return scans;
  }

  // The object at address o as a plain object, its type first.
  decode(o) {
    const m = this.memory;
    const type = TYPE_NAMES[this.exports.wmfjs_type(o)] ?? 'unknown';
    const out = { type };
    const layout = LAYOUTS[type];
    if (layout) return this.fields(out, o, layout);
    const u32 = (offset) => m.getUint32(o + offset, true);
    switch (type) {
      case 'GO_POLYLINE':
        out.points = this.points(u32(0x14));
        break;
      case 'GO_POLYGON':
        out.points = this.points(u32(0x10));
        break;
      case 'GO_REGION': {
        this.fields(out, o, [
          ['boundLeft', 0x10, I], ['boundTop', 0x14, I], ['boundRight', 0x18, I],
          ['boundBottom', 0x1c, I], ['regionOp', 0x20, U],
        ]);
        const header = new Uint8Array(m.buffer, o + 0x24, 14);
        out.regionHeader = Array.from(header, (b) => b.toString(16).padStart(2, '0')).join('');
        const scans = u32(0x34);
        out.scans = scans ? this.scans(scans) : [];
        break;
      }
      case 'GO_TEXT': {
        this.fields(out, o, [
          ['textKind', 0x10, U], ['x1', 0x14, I], ['y1', 0x18, I], ['x2', 0x1c, I], ['y2', 0x20, I],
        ]);
        const text = u32(0x24);
        out.text = text ? this.cString(text) : '';
        out.textCharset = u32(0x2c);
        break;
      }
      case 'GO_TEXT_CLIP': {
        this.fields(out, o, [['clipKind', 0x10, U], ['clipBytes', 0x14, U]]);
        const p = u32(0x18);
        out.clipPoints = p
          ? [
              [m.getInt32(p, true), m.getInt32(p + 4, true)],
              [m.getInt32(p + 8, true), m.getInt32(p + 12, true)],
            ]
          : null;
        break;
      }
      case 'GO_IMAGE':
        this.imageFields(out, o + 0x10, true);
        break;
      case 'GO_PATTERN':
        this.fields(out, o, [['patternKind', 0x10, U], ['patternIndex', 0x14, I]]);
        this.imageFields(out, o + 0x18, false);
        break;
      case 'GO_CLIP': {
        out.clipMode = u32(0x10);
        const shape = u32(0x14);
        out.clipShape = shape ? this.fields({}, shape, LAYOUTS.GO_RECT) : null;
        break;
      }
      case 'GO_PEN':
        this.fields(out, o, [['lineStyle', 0x10, U], ['lineWidth', 0x14, I]]);
        out.lineColor = this.color(o + 0x18);
        out.rasterOp = u32(0x1c);
        break;
      case 'GO_FILL':
        this.fields(out, o, [['lineStyle', 0x10, U], ['lineWidth', 0x14, I]]);
        out.lineColor = this.color(o + 0x18);
        this.fields(out, o, [['lineVisible', 0x1c, U], ['fillStyle', 0x20, U]]);
        out.fillColor = this.color(o + 0x24);
        out.backColor = this.color(o + 0x28);
        this.fields(out, o, [['backOpaque', 0x2c, U], ['patternIndex', 0x34, I], ['rasterOp', 0x3c, U]]);
        break;
      case 'GO_FONT':
        out.textColor = this.color(o + 0x10);
        this.fields(out, o, [
          ['height', 0x14, I], ['width', 0x18, I], ['hAlign', 0x1c, U], ['vAlign', 0x20, U],
          ['angle', 0x28, I],
        ]);
        out.fontDesc = this.fontDesc(u32(0x2c));
        break;
      default:
        break;
    }
    return out;
  }
}
