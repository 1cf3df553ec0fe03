// The page core: each object taken into the drawing state or turned into a figure, and every
// decision of what is painted and how made here, for both backends (svg.js, canvas.js), as the
// converter's page makes them. A backend implements fill, stroke, fillAndStroke, image, text,
// pushClip and popClip.

import { boxOf, figureOf } from './geometry.js';
import { bitmapBytes, drawable, hexToRgb, readBitmap } from './bitmaps.js';
import { characterAdvances, textOf } from './charsets.js';
import { faceMetrics } from './fonts.js';
import { DST_INVERT, PAT_COPY, rasterOpOfBlit, rasterOpOfMix, readsPattern, SRC_COPY } from './rasterops.js';

const LINE_NONE = 0;
const FILL_NONE = 0;
const FILL_HOLLOW = 2;
const FILL_PATTERN = 3;
const REGION_INVERT = 2;
const CLIP_RECT = 1;

// Hatch lines, this many output pixels apart like a display's 8 x 8 pixel hatches.
export const HATCH_SPACING = 8;

// Dash patterns in line widths: the pixel patterns of thin pens, shorter ones for wide pens.
function dashesOf(style, wide) {
  switch (style) {
    case 2:
      return wide ? [3, 1] : [18, 6];
    case 3:
      return wide ? [1, 1] : [3, 3];
    case 4:
      return wide ? [3, 1, 1, 1] : [9, 6, 3, 6];
    case 5:
      return wide ? [3, 1, 1, 1, 1, 1] : [9, 3, 3, 3, 3, 3];
    default:
      return [];
  }
}

function hatchLinesOf(style) {
  switch (style) {
    case 7:
      return { horizontal: true, vertical: false, down: false, up: false };
    case 8:
      return { horizontal: false, vertical: true, down: false, up: false };
    case 10:
      return { horizontal: false, vertical: false, down: true, up: false };
    case 9:
      return { horizontal: false, vertical: false, down: false, up: true };
    case 11:
      return { horizontal: true, vertical: true, down: false, up: false };
    default:
      return { horizontal: false, vertical: false, down: true, up: true };
  }
}

const isHatch = (style) => style >= 7 && style <= 12;

function lineOf(o) {
  return { style: o.lineStyle, width: o.lineWidth, color: hexToRgb(o.lineColor), rasterOp: o.rasterOp };
}

function fillOf(o) {
  return {
    style: o.fillStyle,
    color: hexToRgb(o.fillColor),
    back: hexToRgb(o.backColor),
    backOpaque: o.backOpaque !== 0,
    patternIndex: o.patternIndex,
    rasterOp: o.rasterOp,
  };
}

// A brush as the observer tells it with a blit, in the form of a GO_FILL's fill.
function fillOfBrush(brush) {
  return {
    style: brush.brushStyle,
    color: brush.brushColor,
    back: brush.backColor,
    backOpaque: brush.backOpaque !== 0,
    patternIndex: brush.patternIndex,
    rasterOp: 0,
  };
}

// The clip of a text record: from its GO_TEXT_CLIP through the runs that continue its line
// inside the box (the runs of one record stand one after another on one line).
class TextClip {
  box = null;
  lastRun = null;
  startsRecord = false;

  take(o) {
    if (o.type === 'GO_TEXT') return;
    this.box = null;
    this.lastRun = null;
    if (o.type === 'GO_TEXT_CLIP' && o.clipPoints) {
      const [[x1, y1], [x2, y2]] = o.clipPoints;
      this.box = boxOf(x1, y1, x2, y2);
    }
  }

  clipOf(text, angle) {
    this.startsRecord = false;
    if (!this.box) return null;
    if (this.lastRun) {
      const turn = (angle * Math.PI) / 1800;
      const dx = text.x1 - this.lastRun[0];
      const dy = text.y1 - this.lastRun[1];
      const onTheLine = Math.abs(dx * Math.sin(turn) - dy * Math.cos(turn)) <= 1.5;
      const b = this.box;
      const inside = text.x1 >= b.left && text.x1 <= b.right && text.y1 >= b.bottom && text.y1 <= b.top;
      if (!onTheLine || !inside) {
        this.box = null;
        this.lastRun = null;
        return null;
      }
    } else {
      this.startsRecord = true;
    }
    this.lastRun = [text.x1, text.y1];
    return this.box;
  }
}

export class Page {
  // pixel: an output pixel (1/96 inch) in device units; pixelFloor: no line thinner than that;
  // bitmapBytes: what the patterns and the image being drawn may take.
  constructor(backend, { pixel = 1, pixelFloor = false, bitmapBytes: budget = 512 * 2 ** 20 } = {}) {
    this.backend = backend;
    this.pixel = pixel;
    this.pixelFloor = pixelFloor;
    this.budget = budget;
    this.pen = { style: 1, width: 1, color: [0, 0, 0], rasterOp: 0 };
    this.outline = { style: 1, width: 1, color: [0, 0, 0], rasterOp: 0 };
    this.outlineVisible = true;
    this.fill = { style: 1, color: [255, 255, 255], back: [255, 255, 255], backOpaque: true, patternIndex: -1, rasterOp: 0 };
    this.font = { desc: null, height: 0, cellHeight: false, width: 0, hAlign: 1, vAlign: 1, angle: 0, color: [0, 0, 0] };
    this.patterns = new Map(); // pattern number → { bitmap, serial, bytes }
    this.patternBytes = 0;
    this.patternsTaken = 0;
    this.textClip = new TextClip();
    this.pictureClip = false;
    this.textRecordClip = false;
  }

  // A hollow fill paints nothing; a hatch its lines, over its background where that is opaque;
  // a pattern brush its bitmap; anything else (a pattern that never came) the fill's colour.
  fillPaint(fill) {
    if (fill.style === FILL_HOLLOW) return null;
    const paint = { kind: 'solid', op: rasterOpOfMix(fill.rasterOp), color: fill.color };
    if (isHatch(fill.style))
      return Object.assign(paint, {
        kind: 'hatch',
        lines: hatchLinesOf(fill.style),
        spacing: HATCH_SPACING,
        opaqueBackground: fill.backOpaque,
        background: fill.back,
      });
    const held = fill.style === FILL_PATTERN ? this.patterns.get(fill.patternIndex) : null;
    if (held && drawable(held.bitmap))
      Object.assign(paint, {
        kind: 'pattern',
        pattern: held.bitmap,
        patternIndex: fill.patternIndex,
        patternSerial: held.serial,
        twoColors: [fill.color, fill.back],
      });
    return paint;
  }

  // Dashes scale with the width; a width of 0 (or below the pixel, with the floor) is a pixel.
  penOf(line) {
    const raised = line.width <= 0 || (this.pixelFloor && line.width < this.pixel);
    const width = raised ? this.pixel : line.width;
    const wide = line.width > 1 && !raised;
    return {
      color: line.color,
      op: rasterOpOfMix(line.rasterOp),
      width,
      dashes: dashesOf(line.style, wide).map((d) => d * width),
      roundCaps: dashesOf(line.style, false).length === 0,
    };
  }

  // A closed figure: filled, then outlined. A pattern blit's rectangle meets the page by its
  // record's operation.
  paint(figure, outlined, blit = null) {
    if (this.fill.style === FILL_NONE) return;
    const fill = this.fillPaint(this.fill);
    if (fill && blit !== null) fill.op = blit;
    const stroked = outlined && this.outlineVisible && this.outline.style !== LINE_NONE;
    if (fill && stroked) this.backend.fillAndStroke(figure, fill, this.penOf(this.outline));
    else if (fill) this.backend.fill(figure, fill);
    else if (stroked) this.backend.stroke(figure, this.penOf(this.outline));
  }

  stroke(figure) {
    if (this.pen.style !== LINE_NONE) this.backend.stroke(figure, this.penOf(this.pen));
  }

  takePattern(o) {
    const old = this.patterns.get(o.patternIndex);
    if (old) this.patternBytes -= old.bytes;
    const bitmap = readBitmap(o, Math.max(0, this.budget - this.patternBytes));
    const bytes = bitmap.rows ? bitmap.rows.length + 4 * bitmap.width * bitmap.height : 0;
    this.patterns.set(o.patternIndex, { bitmap, serial: ++this.patternsTaken, bytes });
    this.patternBytes += bytes;
  }

  // An image meets the page by its record's operation, with the brush the record met where that
  // reads the pattern (a hollow brush reads as black).
  image(o) {
    const left = o.corner3X;
    const top = o.corner3Y;
    const width = o.corner2X - left;
    const height = top - o.corner1Y;
    if (!(width > 0 && height > 0)) return;
    const maxBytes = Math.max(0, this.budget - this.patternBytes);
    let bitmap = null;
    // Its rows are read when a backend asks for them, within what the patterns leave.
    const read = () => (bitmap ??= bitmapBytes(o) > maxBytes ? { rows: null } : readBitmap(o, maxBytes));
    const blit = { op: SRC_COPY, brush: null };
    const told = o.facts?.blit;
    if (told) blit.op = rasterOpOfBlit(told.rasterOp);
    if (told && readsPattern(blit.op)) {
      blit.brush = this.fillPaint(fillOfBrush(told)) ?? { kind: 'solid', op: PAT_COPY, color: [0, 0, 0] };
      blit.brush.op = PAT_COPY;
    }
    const placed = { read, left, top, width, height, pixelsWide: o.width, pixelsHigh: o.height, enlarged: width / this.pixel >= o.width };
    this.backend.image(placed, blit);
  }

  // The run's characters and how it is set: its em height, its scale across, its advances.
  text(o) {
    const clip = this.textClip.clipOf(o, this.font.angle);
    if (!clip) this.endTextRecord();
    else if (this.textClip.startsRecord) {
      this.backend.pushClip(clip, 'text');
      this.textRecordClip = true;
    }
    const font = this.font;
    const desc = font.desc ?? { faceName: '', family: 0, pitch: 0, charset: 0, bold: 0, italic: 0, underline: 0, strikeOut: 0 };
    // One run is one line: control characters would break it.
    const text = textOf(o.text, o.textCharset, desc.charset, desc.faceName).replace(/[\u0000-\u001f]/g, ' ');
    if (!text) return;
    const metrics = faceMetrics(desc);
    const height = font.height > 0 ? Math.min(font.height, 1e6) : 12;
    const em = font.cellHeight && font.height > 0 ? height / (metrics.ascent + metrics.descent) : height;
    const across = font.width > 0 ? Math.min(font.width, 1e6) / (metrics.average * em) : 1;
    let advances = null;
    const told = o.facts?.advances;
    if (told && told.advances.length >= o.text.length) {
      const angle = (font.angle * Math.PI) / 1800;
      const along = told.stepX * Math.cos(angle) + told.stepY * Math.sin(angle);
      advances = characterAdvances(o.text, told.advances, o.textCharset, desc.charset, desc.faceName).map((a) => a * along);
      if (advances.length !== Array.from(text).length) advances = null;
    }
    this.backend.text({
      x: o.x1, y: o.y1, text, desc, color: font.color, em, across, angle: font.angle / 10, hAlign: font.hAlign, vAlign: font.vAlign,
      metrics, advances, fontHeight: font.height, storedBytes: o.text.length,
    });
  }

  endTextRecord() {
    if (!this.textRecordClip) return;
    this.backend.popClip();
    this.textRecordClip = false;
  }

  // A new clip replaces the one before: no intersection.
  setClip(o) {
    if (this.pictureClip) {
      this.backend.popClip();
      this.pictureClip = false;
    }
    if (o.clipMode !== CLIP_RECT || !o.clipShape) return;
    const s = o.clipShape;
    this.backend.pushClip(boxOf(s.x1, s.y1, s.x2, s.y2), 'picture');
    this.pictureClip = true;
  }

  draw(o) {
    if (o.type !== 'GO_TEXT') this.endTextRecord();
    this.textClip.take(o);
    switch (o.type) {
      case 'GO_PEN':
        this.pen = lineOf(o);
        return;
      case 'GO_FILL':
        this.outline = lineOf(o);
        this.outlineVisible = o.lineVisible !== 0;
        this.fill = fillOf(o);
        return;
      case 'GO_FONT': {
        const d = o.fontDesc;
        this.font = {
          desc: d,
          height: o.height,
          // A positive stored height is the cell's, a negative one the em's.
          cellHeight: (o.facts?.storedHeight ?? 0) > 0,
          // The plug-in fills in a width for every font; only one the metafile asked for counts.
          width: d && d.logFont.lfWidth !== 0 ? o.width : 0,
          hAlign: o.hAlign,
          vAlign: o.vAlign,
          angle: o.angle,
          color: hexToRgb(o.textColor),
        };
        return;
      }
      case 'GO_PATTERN':
        return this.takePattern(o);
      case 'GO_CLIP':
        return this.setClip(o);
      case 'GO_POLYLINE':
      case 'GO_CIRCLE_ARC':
      case 'GO_ELLIPSE_ARC':
        return this.stroke(figureOf(o));
      case 'GO_RECT':
        return this.paint(figureOf(o), true, o.facts?.blit ? rasterOpOfBlit(o.facts.blit.rasterOp) : null);
      case 'GO_POLYGON':
      case 'GO_ROUNDRECT':
      case 'GO_CIRCLE':
      case 'GO_ELLIPSE':
      case 'GO_CIRCLE_PIE':
      case 'GO_ELLIPSE_PIE':
        return this.paint(figureOf(o), true);
      case 'GO_REGION':
        // Regions have no outline; an inverting one inverts the page, whatever the fill.
        if (o.regionOp !== REGION_INVERT) return this.paint(figureOf(o), false);
        return this.backend.fill(figureOf(o), { kind: 'solid', op: DST_INVERT, color: [255, 255, 255] });
      case 'GO_IMAGE':
        return this.image(o);
      case 'GO_TEXT':
        return this.text(o);
      default:
    }
  }

  finish() {
    this.endTextRecord();
    if (this.pictureClip) this.backend.popClip();
    this.pictureClip = false;
  }
}

// The picture's size as the converter takes it: its inches where they suit its device units,
// else the units at 96 to the inch; its frame the header's, or the box given.
export function pictureSize(info, frame = null) {
  const unitsWide = Math.max(info.width, 1);
  const unitsHigh = Math.max(info.height, 1);
  const usable = (inches, units) => Number.isFinite(inches) && inches > 0 && inches <= 1000 && inches >= units / 96 / 100 && inches <= (units / 96) * 100;
  const fromUnits = !usable(info.widthInches, unitsWide) || !usable(info.heightInches, unitsHigh);
  const size = {
    unitsWide,
    unitsHigh,
    widthInches: fromUnits ? unitsWide / 96 : info.widthInches,
    heightInches: fromUnits ? unitsHigh / 96 : info.heightInches,
    left: 0,
    top: unitsHigh,
  };
  if (!frame) return size;
  // The box at the header's inches per unit.
  const wide = frame.right - frame.left;
  const high = frame.top - frame.bottom;
  return {
    unitsWide: wide,
    unitsHigh: high,
    widthInches: (wide * size.widthInches) / unitsWide,
    heightInches: (high * size.heightInches) / unitsHigh,
    left: frame.left,
    top: frame.top,
  };
}
