// Bitmaps as the page keeps them: an image's or a pattern's rows pulled whole, within the limits
// the converter keeps, and turned into RGBA pixels (straight alpha, top row first).

export const MAX_SIDE = 32767;
const MAX_ROW_BYTES = 3 * MAX_SIDE;
const MAX_PIXELS = 2 ** 26;

// The bytes a bitmap takes to be drawn: its rows and its pixels.
export function bitmapBytes(o) {
  return o.rowBytes * o.height + 4 * o.width * o.height;
}

// Every row of the object now (its rows last only until the next object); one too large to draw
// comes back without rows. Rows the reader no longer delivers are zeros. The fourth bytes of a
// 32-bit bitmap's pixels are told as its rows are read, into the object's facts.
export function readBitmap(o, maxBytes = Infinity) {
  const bitmap = {
    width: o.width,
    height: o.height,
    bitsPerPixel: o.bitsPerPixel,
    rowBytes: o.rowBytes,
    topDown: o.topDown !== 0,
    colors: (o.colorTable ?? []).map(hexToRgb),
    rows: null,
    fourthBytes: null,
  };
  if (o.width > MAX_SIDE || o.height > MAX_SIDE || o.rowBytes > MAX_ROW_BYTES || o.width * o.height > MAX_PIXELS || bitmapBytes(o) > maxBytes) {
    bitmap.height = 0;
    return bitmap;
  }
  bitmap.rows = new Uint8Array(o.rowBytes * o.height);
  for (let r = 0, row; r < o.height && (row = o.readRow()); ++r) bitmap.rows.set(row, r * o.rowBytes);
  bitmap.fourthBytes = o.facts?.fourthBytes ?? null;
  return bitmap;
}

export function drawable(b) {
  const depth = b.bitsPerPixel;
  return (
    b.rows !== null && b.width > 0 && b.height > 0 && b.width <= MAX_SIDE && b.height <= MAX_SIDE &&
    [1, 4, 8, 24].includes(depth) && b.rowBytes >= Math.ceil((b.width * depth) / 8)
  );
}

export function hexToRgb(hex) {
  const n = parseInt(hex.slice(1), 16);
  return [n >> 16, (n >> 8) & 255, n & 255];
}

// The fourth bytes of a 24-bit bitmap's pixels: none (absent or all zero), alpha the colours
// are already multiplied by, or straight alpha.
function alphaOf(b) {
  const alpha = b.fourthBytes;
  if (b.bitsPerPixel !== 24 || !alpha || alpha.length !== b.width * b.height) return 'none';
  let any = false;
  let straight = false;
  for (let r = 0; r < b.height; ++r)
    for (let x = 0; x < b.width; ++x) {
      const a = alpha[r * b.width + x];
      const at = r * b.rowBytes + 3 * x;
      any ||= a !== 0;
      straight ||= Math.max(b.rows[at], b.rows[at + 1], b.rows[at + 2]) > a;
    }
  return !any ? 'none' : straight ? 'straight' : 'premultiplied';
}

// The bitmap as RGBA bytes, top row first, or null when it cannot be drawn. twoColors stand for
// the indices 0 and 1 of a one-bit bitmap in place of its colour table.
export function bitmapPixels(b, twoColors = null) {
  if (!drawable(b)) return null;
  const depth = b.bitsPerPixel;
  let palette = b.colors;
  if (twoColors && depth === 1) palette = twoColors;
  else if (palette.length === 0 && depth === 1) palette = [[0, 0, 0], [255, 255, 255]];
  const alpha = alphaOf(b);
  const out = new Uint8ClampedArray(b.width * b.height * 4);
  for (let r = 0; r < b.height; ++r) {
    const row = r * b.rowBytes;
    const y = b.topDown ? r : b.height - 1 - r;
    let at = y * b.width * 4;
    for (let x = 0; x < b.width; ++x, at += 4) {
      if (depth === 24) {
        let [red, green, blue] = [b.rows[row + 3 * x], b.rows[row + 3 * x + 1], b.rows[row + 3 * x + 2]];
        let a = 255;
        if (alpha !== 'none') {
          a = b.fourthBytes[r * b.width + x];
          // Premultiplied colours back to straight ones, as RGBA keeps them.
          if (alpha === 'premultiplied' && a > 0) [red, green, blue] = [red, green, blue].map((c) => Math.round((c * 255) / a));
        }
        out.set([red, green, blue, a], at);
        continue;
      }
      let index;
      if (depth === 1) index = (b.rows[row + (x >> 3)] >> (7 - (x & 7))) & 1;
      else if (depth === 4) index = (b.rows[row + (x >> 1)] >> (x & 1 ? 0 : 4)) & 15;
      else index = b.rows[row + x];
      const c = palette[index] ?? [0, 0, 0];
      out.set([c[0], c[1], c[2], 255], at);
    }
  }
  return out;
}
