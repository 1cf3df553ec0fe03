// The SVG backend: each primitive of the page becomes its element as it comes (rect, ellipse,
// polyline, polygon, path, text, image), with the patterns of hatches and pattern brushes and
// the clip paths it needs written just before it, and raster operations as blend modes, as the
// converter's SVG writer writes them. The page's view box is the picture's device units, y down.

import { evenOdd, pathOf } from './geometry.js';
import { bitmapPixels } from './bitmaps.js';
import { cssFamilies } from './fonts.js';
import { base64, encodePng } from './png.js';
import { frameOf } from './extent.js';
import { Page } from './page.js';
import { mixedColor, rasterMixOf } from './rasterops.js';

// Patterns are reused by their looks; past this many the table starts again.
const MAX_REUSED_PATTERNS = 256;
// A small enlarged image is written with its pixels repeated up to about this many, so that a
// viewer that smooths it anyway blurs only the edges between them.
const MAX_SHARPENED_PIXELS = 2 ** 20;

// Numbers as the converter writes them: at most six decimals, no trailing zeros.
export function svgNumber(value) {
  if (!Number.isFinite(value)) return '0';
  const text = value.toFixed(6).replace(/\.?0+$/, '');
  return text === '-0' ? '0' : text;
}

export function xmlEscaped(text) {
  return text.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]).replace(/[\uFFFE\uFFFF]/g, '\uFFFD');
}

const hex = (c) => '#' + c.map((v) => v.toString(16).padStart(2, '0')).join('');

function blendAttribute(blend) {
  return blend === 'normal' ? '' : ` style="mix-blend-mode:${blend}"`;
}

// The box around a shape in the view box, for leaving out what is wholly off the page.
class Bounds {
  left = Infinity;
  top = Infinity;
  right = -Infinity;
  bottom = -Infinity;
  add(x, y) {
    this.left = Math.min(this.left, x);
    this.right = Math.max(this.right, x);
    this.top = Math.min(this.top, y);
    this.bottom = Math.max(this.bottom, y);
  }
  outside(width, height, margin) {
    return !(this.right + margin >= 0 && this.left - margin <= width && this.bottom + margin >= 0 && this.top - margin <= height);
  }
}

// Nearest-neighbour enlargement by a whole factor.
function repeated(pixels, width, height, times) {
  const w = width * times;
  const out = new Uint8ClampedArray(w * height * times * 4);
  for (let y = 0; y < height * times; ++y)
    for (let x = 0; x < w; ++x) out.set(pixels.subarray(((Math.floor(y / times) * width) + Math.floor(x / times)) * 4, ((Math.floor(y / times) * width) + Math.floor(x / times)) * 4 + 4), (y * w + x) * 4);
  return out;
}

export class SvgBackend {
  constructor(size, { background = '#ffffff', deflate = null } = {}) {
    this.size = size;
    this.deflate = deflate;
    this.outputPixel = size.unitsWide / (size.widthInches * 96);
    this.parts = [];
    this.clips = [];
    this.nextId = 0;
    this.hatchIds = new Map();
    this.patternIds = new Map();
    const wide = String(size.unitsWide);
    const high = String(size.unitsHigh);
    this.parts.push(
      '<?xml version="1.0" encoding="UTF-8"?>\n' +
        '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" version="1.1" ' +
        `width="${svgNumber(size.widthInches * 25.4)}mm" height="${svgNumber(size.heightInches * 25.4)}mm" ` +
        `viewBox="0 0 ${wide} ${high}" preserveAspectRatio="none">\n`,
    );
    if (background) this.parts.push(`<rect x="0" y="0" width="${wide}" height="${high}" fill="${background}"/>\n`);
  }

  x(deviceX) {
    return deviceX - this.size.left;
  }
  y(deviceY) {
    return this.size.top - deviceY;
  }
  newId(kind) {
    return kind + ++this.nextId;
  }
  clipAttribute(id = this.clips.at(-1)) {
    return id ? ` clip-path="url(#${id})"` : '';
  }

  // Rectangles, ellipses along the axes and point lists keep elements of their own; the rest
  // are paths.
  shapeOf(figure) {
    const bounds = new Bounds();
    const shape = { element: 'path', geometry: '', evenOdd: false, bounds };
    if (figure.kind === 'box') {
      const b = figure.box;
      shape.element = 'rect';
      shape.geometry = ` x="${svgNumber(this.x(b.left))}" y="${svgNumber(this.y(b.top))}" width="${svgNumber(b.right - b.left)}" height="${svgNumber(b.top - b.bottom)}"`;
      const rx = Math.abs(figure.rx);
      const ry = Math.abs(figure.ry);
      if (rx > 0 && ry > 0) shape.geometry += ` rx="${svgNumber(rx)}" ry="${svgNumber(ry)}"`;
      bounds.add(this.x(b.left), this.y(b.top));
      bounds.add(this.x(b.right), this.y(b.bottom));
      return shape;
    }
    if (figure.kind === 'ellipse' && figure.ellipse.ay === 0 && figure.ellipse.bx === 0) {
      const e = figure.ellipse;
      shape.element = 'ellipse';
      if (e.ax === 0 || e.by === 0) return shape;
      shape.geometry = ` cx="${svgNumber(this.x(e.cx))}" cy="${svgNumber(this.y(e.cy))}" rx="${svgNumber(Math.abs(e.ax))}" ry="${svgNumber(Math.abs(e.by))}"`;
      bounds.add(this.x(e.cx - Math.abs(e.ax)), this.y(e.cy + Math.abs(e.by)));
      bounds.add(this.x(e.cx + Math.abs(e.ax)), this.y(e.cy - Math.abs(e.by)));
      return shape;
    }
    if (figure.kind === 'points') {
      shape.element = figure.closed ? 'polygon' : 'polyline';
      if (!figure.points || figure.points.length === 0) return shape;
      const list = figure.points.map(([px, py]) => {
        bounds.add(this.x(px), this.y(py));
        return `${svgNumber(this.x(px))},${svgNumber(this.y(py))}`;
      });
      shape.geometry = ` points="${list.join(' ')}"`;
      shape.evenOdd = evenOdd(figure);
      return shape;
    }
    let d = '';
    for (const [letter, ...values] of pathOf(figure).commands) {
      d += letter;
      for (let i = 0; i < values.length; i += 2) {
        const vx = this.x(values[i]);
        const vy = this.y(values[i + 1]);
        bounds.add(vx, vy);
        d += (i ? ' ' : '') + svgNumber(vx) + ' ' + svgNumber(vy);
      }
    }
    if (d) shape.geometry = ` d="${d}"`;
    return shape;
  }

  // Hatch lines one output pixel wide, spacing pixels apart, in a tile of output pixels from
  // the picture's top-left corner.
  hatchPattern(paint) {
    const { horizontal, vertical, down, up } = paint.lines;
    const key = `${+horizontal}${+vertical}${+down}${+up} ${paint.spacing} ${hex(paint.color)}`;
    if (this.hatchIds.has(key)) return this.hatchIds.get(key);
    if (this.hatchIds.size >= MAX_REUSED_PATTERNS) this.hatchIds.clear();
    const beyond = svgNumber(paint.spacing + 1);
    const within = svgNumber(paint.spacing - 1);
    let d = '';
    if (horizontal) d += `M-1 0.5H${beyond}`;
    if (vertical) d += `M0.5 -1V${beyond}`;
    if (down) d += `M-1 -1L${beyond} ${beyond}M${within} -1L${beyond} 1M-1 ${within}L1 ${beyond}`;
    if (up) d += `M-1 ${beyond}L${beyond} -1M-1 1L1 -1M${within} ${beyond}L${beyond} ${within}`;
    const id = this.newId('h');
    this.parts.push(
      `<defs><pattern id="${id}" patternUnits="userSpaceOnUse" width="${svgNumber(paint.spacing)}" height="${svgNumber(paint.spacing)}" ` +
        `patternTransform="translate(${svgNumber(this.x(0))} 0) scale(${svgNumber(this.outputPixel)})"><path d="${d}" fill="none" ` +
        `stroke="${hex(paint.color)}" stroke-width="1" stroke-linecap="square"/></pattern></defs>\n`,
    );
    this.hatchIds.set(key, id);
    return id;
  }

  // A pattern brush as a tile of its bitmap, one pixel to a device unit; one-bit patterns in the
  // fill's colours.
  brushPattern(paint) {
    const bitmap = paint.pattern;
    const two = bitmap.bitsPerPixel === 1;
    const key = `${paint.patternIndex} ${two ? hex(paint.twoColors[0]) + hex(paint.twoColors[1]) : ''}`;
    const found = this.patternIds.get(key);
    if (found && found.serial === paint.patternSerial) return found.id;
    const pixels = bitmapPixels(bitmap, paint.twoColors);
    if (!pixels) return '';
    if (this.patternIds.size >= MAX_REUSED_PATTERNS) this.patternIds.clear();
    const id = this.newId('p');
    const w = bitmap.width;
    const h = bitmap.height;
    this.parts.push(
      `<defs><pattern id="${id}" patternUnits="userSpaceOnUse" width="${w}" height="${h}" patternTransform="translate(${svgNumber(this.x(0))} 0)">` +
        `<image width="${w}" height="${h}" image-rendering="optimizeSpeed" xlink:href="data:image/png;base64,${base64(encodePng(w, h, pixels, this.deflate))}"/></pattern></defs>\n`,
    );
    this.patternIds.set(key, { id, serial: paint.patternSerial });
    return id;
  }

  fillAttribute(shape, paint) {
    if (paint.kind === 'hatch') {
      if (paint.opaqueBackground) this.emit(shape, ` fill="${hex(paint.background)}" stroke="none"` + blendAttribute(rasterMixOf(paint.op).blend));
      return ` fill="url(#${this.hatchPattern(paint)})"`;
    }
    if (paint.kind === 'pattern') {
      const brush = this.brushPattern(paint);
      if (brush) return ` fill="url(#${brush})"`;
    }
    return ` fill="${hex(paint.color)}"`;
  }

  static strokeAttributes(pen) {
    let attributes = ` stroke="${hex(pen.color)}" stroke-width="${svgNumber(pen.width)}"`;
    if (pen.dashes.length > 0) attributes += ` stroke-dasharray="${pen.dashes.map(svgNumber).join(' ')}"`;
    if (pen.roundCaps) attributes += ' stroke-linecap="round"';
    return attributes + ' stroke-linejoin="round"';
  }

  emit(shape, paint) {
    this.parts.push(`<${shape.element}${shape.geometry}${shape.evenOdd ? ' fill-rule="evenodd"' : ''}${paint}${this.clipAttribute()}/>\n`);
  }

  // One element where fill and outline both draw as a copy, two otherwise, the fill's first.
  paint(figure, fill, pen) {
    const shape = this.shapeOf(figure);
    if (!shape.geometry || shape.bounds.outside(this.size.unitsWide, this.size.unitsHigh, pen ? pen.width : 0)) return;
    const fillMix = fill ? rasterMixOf(fill.op) : { blend: 'normal' };
    const penMix = pen ? rasterMixOf(pen.op) : { blend: 'normal' };
    const together = fill && pen && fillMix.blend === 'normal' && penMix.blend === 'normal';
    const mixedPen = pen && { ...pen, color: mixedColor(pen.color, penMix) };
    if (fill) {
      const mixedFill = { ...fill, color: mixedColor(fill.color, fillMix) };
      if (fill.background) mixedFill.background = mixedColor(fill.background, fillMix);
      this.emit(shape, this.fillAttribute(shape, mixedFill) + (together ? SvgBackend.strokeAttributes(mixedPen) : '') + blendAttribute(fillMix.blend));
    }
    if (pen && !together) this.emit(shape, ' fill="none"' + SvgBackend.strokeAttributes(mixedPen) + blendAttribute(penMix.blend));
  }

  fill(figure, paint) {
    this.paint(figure, paint, null);
  }
  stroke(figure, pen) {
    this.paint(figure, null, pen);
  }
  fillAndStroke(figure, paint, pen) {
    this.paint(figure, paint, pen);
  }

  // Enlarged bitmaps keep sharp pixels; reduced ones are smoothed.
  image(placed) {
    const b = placed.read();
    let pixels = bitmapPixels(b);
    if (!pixels) return;
    let w = b.width;
    let h = b.height;
    if (placed.enlarged) {
      const outputWide = placed.width / this.outputPixel;
      const outputHigh = placed.height / this.outputPixel;
      const times = Math.min(Math.floor(Math.min(outputWide / w, outputHigh / h)), Math.floor(Math.sqrt(MAX_SHARPENED_PIXELS / (w * h))));
      if (times >= 2) {
        pixels = repeated(pixels, w, h, times);
        w *= times;
        h *= times;
      }
    }
    this.parts.push(
      `<image x="${svgNumber(this.x(placed.left))}" y="${svgNumber(this.y(placed.top))}" width="${svgNumber(placed.width)}" height="${svgNumber(placed.height)}" preserveAspectRatio="none"` +
        (placed.enlarged ? ' image-rendering="optimizeSpeed"' : '') + this.clipAttribute() +
        ` xlink:href="data:image/png;base64,${base64(encodePng(w, h, pixels, this.deflate))}"/>\n`,
    );
  }

  // A run: each character at its advance where the record gives them, otherwise the run from
  // its alignment point; turned by its escapement and scaled across by its width in a transform.
  text(run) {
    const framed = run.angle !== 0 || run.across !== 1;
    const originX = framed ? 0 : this.x(run.x);
    const originY = framed ? 0 : this.y(run.y);
    const baseline = run.vAlign === 1 ? run.metrics.ascent * run.em : run.vAlign === 5 ? -run.metrics.descent * run.em : 0;
    let xs;
    let anchor = '';
    if (run.advances) {
      const width = run.advances.reduce((a, b) => a + b, 0) / run.across;
      let at = run.hAlign === 2 ? -width : run.hAlign === 3 ? -width / 2 : 0;
      xs = run.advances.map((advance) => {
        const here = originX + at;
        at += advance / run.across;
        return svgNumber(here);
      }).join(' ');
    } else {
      xs = svgNumber(originX);
      if (run.hAlign === 2) anchor = ' text-anchor="end"';
      else if (run.hAlign === 3) anchor = ' text-anchor="middle"';
    }
    const clip = this.clips.at(-1);
    let out = clip ? `<g${this.clipAttribute(clip)}>` : '';
    out += `<text xml:space="preserve" x="${xs}" y="${svgNumber(originY + baseline)}" font-family="${xmlEscaped(cssFamilies(run.desc))}" font-size="${svgNumber(run.em)}"${anchor}`;
    if (run.desc.bold) out += ' font-weight="bold"';
    if (run.desc.italic) out += ' font-style="italic"';
    if (run.desc.underline || run.desc.strikeOut)
      out += ` text-decoration="${[run.desc.underline ? 'underline' : '', run.desc.strikeOut ? 'line-through' : ''].filter(Boolean).join(' ')}"`;
    out += ` fill="${hex(run.color)}"`;
    if (framed) {
      out += ` transform="translate(${svgNumber(this.x(run.x))} ${svgNumber(this.y(run.y))})`;
      if (run.angle !== 0) out += ` rotate(${svgNumber(-run.angle)})`;
      if (run.across !== 1) out += ` scale(${svgNumber(run.across)} 1)`;
      out += '"';
    }
    out += `>${xmlEscaped(run.text)}</text>`;
    if (clip) out += '</g>';
    this.parts.push(out + '\n');
  }

  // A clip path of the box, within the clip around it.
  pushClip(box, kind) {
    const id = this.newId(kind === 'picture' ? 'c' : 't');
    const shape = this.shapeOf({ kind: 'box', box, rx: 0, ry: 0 });
    this.parts.push(`<clipPath id="${id}"${this.clipAttribute()}><rect${shape.geometry}/></clipPath>\n`);
    this.clips.push(id);
  }
  popClip() {
    this.clips.pop();
  }

  finish() {
    this.parts.push('</svg>\n');
    return this.parts.join('');
  }
}

// The picture (an open Picture; it is rewound first) as an SVG document at its physical size.
// options: background ('#rrggbb', or null for none), hairlines ('pixel' strokes every pen at
// least an output pixel wide), deflate (a synchronous zlib compressor for embedded PNGs).
export function toSVG(picture, { background = '#ffffff', hairlines = 'exact', deflate = null } = {}) {
  picture.rewind();
  const size = frameOf(picture);
  const backend = new SvgBackend(size, { background, deflate });
  const page = new Page(backend, { pixel: backend.outputPixel, pixelFloor: hairlines === 'pixel' });
  for (const object of picture) page.draw(object);
  page.finish();
  return backend.finish();
}
