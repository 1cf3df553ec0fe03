// The Canvas 2D backend: the page's primitives drawn on a context, the picture mapped onto the
// whole of its canvas. Raster operations that a composite operation draws exactly use one; every
// other is applied to the page's pixels (getImageData) under the shape's coverage, so that the
// canvas mixes as the converter's PNG does.

import { pathOf, evenOdd } from './geometry.js';
import { bitmapPixels } from './bitmaps.js';
import { cssFamilies } from './fonts.js';
import { frameOf } from './extent.js';
import { Page } from './page.js';
import { applyRasterOp, exactComposite, readsPattern } from './rasterops.js';

const rgb = (c) => `rgb(${c[0]},${c[1]},${c[2]})`;

function newCanvas(options, width, height) {
  if (options.createCanvas) return options.createCanvas(width, height);
  if (typeof OffscreenCanvas !== 'undefined') return new OffscreenCanvas(width, height);
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

export class CanvasBackend {
  constructor(ctx, size, options = {}) {
    this.ctx = ctx;
    this.size = size;
    this.options = options;
    this.width = ctx.canvas.width;
    this.height = ctx.canvas.height;
    this.sx = this.width / size.unitsWide;
    this.sy = this.height / size.unitsHigh;
    // An output pixel, in device units: the canvas's own.
    this.pixel = 1 / this.sx;
    this.clips = []; // boxes in device units, innermost last
    this.hatches = new Map();
    this.patterns = new Map();
  }

  // Device units (y up) onto the canvas of the pixels' origin at (ox, oy).
  deviceTransform(ctx, ox = 0, oy = 0) {
    const { left, top } = this.size;
    ctx.setTransform(this.sx, 0, 0, -this.sy, -left * this.sx - ox, top * this.sy - oy);
  }

  toPixels(x, y) {
    return [(x - this.size.left) * this.sx, (this.size.top - y) * this.sy];
  }

  applyClips(ctx, ox = 0, oy = 0) {
    this.deviceTransform(ctx, ox, oy);
    for (const b of this.clips) {
      ctx.beginPath();
      ctx.rect(b.left, b.bottom, b.right - b.left, b.top - b.bottom);
      ctx.clip();
    }
  }

  tracePath(ctx, figure) {
    ctx.beginPath();
    for (const c of pathOf(figure).commands) {
      if (c[0] === 'M') ctx.moveTo(c[1], c[2]);
      else if (c[0] === 'L') ctx.lineTo(c[1], c[2]);
      else if (c[0] === 'C') ctx.bezierCurveTo(c[1], c[2], c[3], c[4], c[5], c[6]);
      else ctx.closePath();
    }
  }

  // A hatch tile: lines one pixel wide, spacing pixels apart, in pixel space from the canvas's
  // top-left corner (the picture's).
  hatchStyle(ctx, paint, color) {
    const key = `${JSON.stringify(paint.lines)} ${color}`;
    let tile = this.hatches.get(key);
    if (!tile) {
      const n = paint.spacing;
      tile = newCanvas(this.options, n, n);
      const t = tile.getContext('2d');
      // As the converter strokes them: horizontal and vertical lines through the middles of
      // pixel rows and columns, diagonals through the tile's corners (with the neighbours'
      // corners, so that the edges show no gaps).
      t.strokeStyle = rgb(color);
      t.lineWidth = 1;
      t.lineCap = 'square';
      t.beginPath();
      const line = (x1, y1, x2, y2) => {
        t.moveTo(x1, y1);
        t.lineTo(x2, y2);
      };
      if (paint.lines.horizontal) line(-1, 0.5, n + 1, 0.5);
      if (paint.lines.vertical) line(0.5, -1, 0.5, n + 1);
      if (paint.lines.down) {
        line(-1, -1, n + 1, n + 1);
        line(n - 1, -1, n + 1, 1);
        line(-1, n - 1, 1, n + 1);
      }
      if (paint.lines.up) {
        line(-1, n + 1, n + 1, -1);
        line(-1, 1, 1, -1);
        line(n - 1, n + 1, n + 1, n - 1);
      }
      t.stroke();
      this.hatches.set(key, tile);
    }
    const pattern = ctx.createPattern(tile, 'repeat');
    // The pattern in pixel space while the context draws in device units.
    pattern.setTransform(ctx.getTransform().inverse());
    return pattern;
  }

  // A pattern brush: its bitmap one pixel to a device unit, from the picture's top-left corner.
  brushStyle(ctx, paint) {
    const two = paint.pattern.bitsPerPixel === 1;
    const key = `${paint.patternIndex} ${paint.patternSerial} ${two ? paint.twoColors.join() : ''}`;
    let tile = this.patterns.get(key);
    if (tile === undefined) {
      const pixels = bitmapPixels(paint.pattern, paint.twoColors);
      tile = pixels ? this.canvasOf(pixels, paint.pattern.width, paint.pattern.height) : null;
      this.patterns.set(key, tile);
    }
    if (!tile) return rgb(paint.color);
    const pattern = ctx.createPattern(tile, 'repeat');
    // A plain matrix where the runtime has no DOMMatrix (a canvas package in Node).
    const matrix = { a: 1, b: 0, c: 0, d: -1, e: this.size.left, f: this.size.top };
    pattern.setTransform(typeof DOMMatrix === 'undefined' ? matrix : new DOMMatrix([1, 0, 0, -1, this.size.left, this.size.top]));
    return pattern;
  }

  canvasOf(pixels, width, height) {
    const canvas = newCanvas(this.options, width, height);
    const image = canvas.getContext('2d').createImageData(width, height);
    image.data.set(pixels);
    canvas.getContext('2d').putImageData(image, 0, 0);
    return canvas;
  }

  // Fills with the paint in the colour the mix gives (a pattern keeps its colours).
  fillWith(ctx, figure, paint, color) {
    const rule = evenOdd(figure) ? 'evenodd' : 'nonzero';
    if (paint.kind === 'hatch') {
      if (paint.opaqueBackground) {
        ctx.fillStyle = rgb(color(paint.background));
        this.tracePath(ctx, figure);
        ctx.fill(rule);
      }
      ctx.fillStyle = this.hatchStyle(ctx, paint, color(paint.color));
    } else if (paint.kind === 'pattern') {
      ctx.fillStyle = this.brushStyle(ctx, paint);
    } else {
      ctx.fillStyle = rgb(color(paint.color));
    }
    this.tracePath(ctx, figure);
    ctx.fill(rule);
  }

  strokeWith(ctx, figure, pen, color) {
    ctx.strokeStyle = rgb(color(pen.color));
    ctx.lineWidth = pen.width;
    ctx.setLineDash(pen.dashes);
    ctx.lineCap = pen.roundCaps ? 'round' : 'butt';
    ctx.lineJoin = 'round';
    this.tracePath(ctx, figure);
    ctx.stroke();
  }

  // The pixel box a shape may touch, within the canvas: its path's points and half the pen.
  pixelBox(figure, reach) {
    let left = Infinity;
    let top = Infinity;
    let right = -Infinity;
    let bottom = -Infinity;
    for (const c of pathOf(figure).commands)
      for (let i = 1; i < c.length; i += 2) {
        const [px, py] = this.toPixels(c[i], c[i + 1]);
        left = Math.min(left, px);
        right = Math.max(right, px);
        top = Math.min(top, py);
        bottom = Math.max(bottom, py);
      }
    const margin = reach * Math.max(this.sx, this.sy) + 2;
    left = Math.max(0, Math.floor(left - margin));
    top = Math.max(0, Math.floor(top - margin));
    right = Math.min(this.width, Math.ceil(right + margin));
    bottom = Math.min(this.height, Math.ceil(bottom + margin));
    return right > left && bottom > top ? { left, top, width: right - left, height: bottom - top } : null;
  }

  // Draws with the operation: a composite operation where one is exact, else through the page's
  // pixels under what draw paints on a scratch canvas (its alpha the coverage).
  withOperation(op, box, draw) {
    const exact = exactComposite(op);
    const ctx = this.ctx;
    if (exact) {
      ctx.save();
      this.applyClips(ctx);
      ctx.globalCompositeOperation = exact.composite;
      draw(ctx, exact.color);
      ctx.restore();
      return;
    }
    if (!box) return;
    const scratch = newCanvas(this.options, box.width, box.height);
    const s = scratch.getContext('2d');
    this.applyClips(s, box.left, box.top);
    draw(s, (c) => c);
    const pattern = s.getImageData(0, 0, box.width, box.height).data;
    this.combine(op, box, pattern, null, pattern);
  }

  // The page's pixels in the box combined by the operation with the pattern's and the source's
  // (either may be null), where coverage (RGBA, its alpha) says the shape lies.
  combine(op, box, pattern, source, coverage) {
    const page = this.ctx.getImageData(box.left, box.top, box.width, box.height);
    const d = page.data;
    for (let i = 0; i < d.length; i += 4) {
      const a = coverage[i + 3];
      if (a === 0) continue;
      for (let c = 0; c < 3; ++c) {
        const mixed = applyRasterOp(op, pattern ? pattern[i + c] : 0, source ? source[i + c] : 0, d[i + c]);
        d[i + c] = d[i + c] + ((mixed - d[i + c]) * a) / 255;
      }
      d[i + 3] = d[i + 3] + ((255 - d[i + 3]) * a) / 255;
    }
    this.ctx.putImageData(page, box.left, box.top);
  }

  fill(figure, paint) {
    this.withOperation(paint.op, this.pixelBox(figure, 0), (ctx, color) => this.fillWith(ctx, figure, paint, color));
  }

  stroke(figure, pen) {
    this.withOperation(pen.op, this.pixelBox(figure, pen.width), (ctx, color) => this.strokeWith(ctx, figure, pen, color));
  }

  fillAndStroke(figure, paint, pen) {
    this.fill(figure, paint);
    this.stroke(figure, pen);
  }

  // An image on its destination box: enlarged ones with sharp pixels, reduced ones smoothed;
  // an operation that reads the brush meets it over the destination.
  image(placed, blit) {
    const bitmap = placed.read();
    const pixels = bitmapPixels(bitmap);
    if (!pixels) return;
    const source = this.canvasOf(pixels, bitmap.width, bitmap.height);
    const [px, py] = this.toPixels(placed.left, placed.top);
    const w = placed.width * this.sx;
    const h = placed.height * this.sy;
    const drawImage = (ctx, ox, oy) => {
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.imageSmoothingEnabled = !placed.enlarged;
      ctx.drawImage(source, px - ox, py - oy, w, h);
    };
    const exact = exactComposite(blit.op);
    if (exact && !readsPattern(blit.op)) {
      const ctx = this.ctx;
      ctx.save();
      this.applyClips(ctx);
      if (blit.op === 0x33) ctx.filter = 'invert(1)';
      drawImage(ctx, 0, 0);
      ctx.restore();
      return;
    }
    const figure = { kind: 'box', box: { left: placed.left, right: placed.left + placed.width, bottom: placed.top - placed.height, top: placed.top }, rx: 0, ry: 0 };
    const box = this.pixelBox(figure, 0);
    if (!box) return;
    const layer = (draw) => {
      const scratch = newCanvas(this.options, box.width, box.height);
      const s = scratch.getContext('2d');
      this.applyClips(s, box.left, box.top);
      draw(s);
      return s.getImageData(0, 0, box.width, box.height).data;
    };
    const src = layer((s) => drawImage(s, box.left, box.top));
    const pat = blit.brush ? layer((s) => this.fillWith(s, figure, blit.brush, (c) => c)) : null;
    this.combine(blit.op, box, pat, src, src);
  }

  // A run in its own frame: at its point, turned by its escapement, scaled across by its width,
  // in device units with y down; each character at its advance where the record gives them.
  text(run) {
    const ctx = this.ctx;
    ctx.save();
    this.applyClips(ctx);
    const [px, py] = this.toPixels(run.x, run.y);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.translate(px, py);
    ctx.rotate((-run.angle * Math.PI) / 180);
    ctx.scale(this.sx * run.across, this.sy);
    const style = `${run.desc.italic ? 'italic ' : ''}${run.desc.bold ? 'bold ' : ''}`;
    ctx.font = `${style}${run.em}px ${cssFamilies(run.desc)}`;
    ctx.fillStyle = rgb(run.color);
    ctx.textBaseline = 'alphabetic';
    const measured = ctx.measureText(run.text);
    const ascent = measured.fontBoundingBoxAscent ?? run.metrics.ascent * run.em;
    const descent = measured.fontBoundingBoxDescent ?? run.metrics.descent * run.em;
    const baseline = run.vAlign === 1 ? ascent : run.vAlign === 5 ? -descent : 0;
    const width = run.advances ? run.advances.reduce((a, b) => a + b, 0) / run.across : measured.width;
    let x = run.hAlign === 2 ? -width : run.hAlign === 3 ? -width / 2 : 0;
    const start = x;
    if (run.advances) {
      const characters = Array.from(run.text);
      characters.forEach((c, i) => {
        ctx.fillText(c, x, baseline);
        x += run.advances[i] / run.across;
      });
    } else {
      ctx.fillText(run.text, x, baseline);
    }
    // Underline and strike-out as bars from the character height.
    const bar = Math.max(run.em / 20, this.pixel);
    if (run.desc.underline) ctx.fillRect(start, baseline + run.em * 0.1, width, bar);
    if (run.desc.strikeOut) ctx.fillRect(start, baseline - run.em * 0.28, width, bar);
    ctx.restore();
  }

  pushClip(box) {
    this.clips.push(box);
  }
  popClip() {
    this.clips.pop();
  }
}

// The picture's size at its physical size: inches and CSS pixels (96 to the inch).
export function pictureFrame(picture) {
  const size = frameOf(picture);
  return { ...size, pixelsWide: Math.max(1, Math.round(size.widthInches * 96)), pixelsHigh: Math.max(1, Math.round(size.heightInches * 96)) };
}

// Draws the picture (an open Picture; it is rewound first) over the whole canvas of ctx.
// options: background (a CSS colour, or null for none), hairlines ('pixel' strokes every pen at
// least a canvas pixel wide), createCanvas (width, height) for scratch canvases where neither
// OffscreenCanvas nor a document is there. Returns the frame it drew at.
export function drawCanvas(ctx, picture, { background = '#ffffff', hairlines = 'exact', createCanvas = null } = {}) {
  const size = pictureFrame(picture);
  const backend = new CanvasBackend(ctx, size, { createCanvas });
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, backend.width, backend.height);
  if (background) {
    ctx.fillStyle = background;
    ctx.fillRect(0, 0, backend.width, backend.height);
  }
  ctx.restore();
  picture.rewind();
  const page = new Page(backend, { pixel: backend.pixel, pixelFloor: hairlines === 'pixel' });
  for (const object of picture) page.draw(object);
  page.finish();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  return size;
}
