// A PNG decoder for the tests (8-bit greyscale, RGB, RGBA and palette images, not interlaced,
// every filter), and the comparison of two images of one size: the share of pixels that differ
// by more than a tolerance in any channel, over white where they are transparent.
import { inflateSync } from 'node:zlib';

export function decodePng(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let at = 8;
  let width = 0;
  let height = 0;
  let colorType = 0;
  let depth = 0;
  let palette = null;
  let transparency = null;
  const data = [];
  while (at < bytes.length) {
    const length = view.getUint32(at);
    const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = view.getUint32(at + 8);
      height = view.getUint32(at + 12);
      depth = body[8];
      colorType = body[9];
      if (body[12] !== 0) throw new Error('interlaced PNG');
    } else if (type === 'PLTE') palette = body;
    else if (type === 'tRNS') transparency = body;
    else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  if (depth !== 8) throw new Error(`PNG of depth ${depth}`);
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[colorType];
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = new Uint8Array(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + x] = v & 255;
    }
  }
  const rgba = new Uint8Array(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    const s = rows.subarray(i * channels, (i + 1) * channels);
    let px;
    if (colorType === 0) px = [s[0], s[0], s[0], 255];
    else if (colorType === 2) px = [s[0], s[1], s[2], 255];
    else if (colorType === 3) px = [palette[3 * s[0]], palette[3 * s[0] + 1], palette[3 * s[0] + 2], transparency?.[s[0]] ?? 255];
    else if (colorType === 4) px = [s[0], s[0], s[0], s[1]];
    else px = [s[0], s[1], s[2], s[3]];
    rgba.set(px, i * 4);
  }
  return { width, height, rgba };
}

// The share of pixels of a and b (of one size) that differ by more than tolerance in a channel,
// both laid over white.
export function differingShare(a, b, tolerance = 48) {
  if (a.width !== b.width || a.height !== b.height) throw new Error(`sizes ${a.width}x${a.height} and ${b.width}x${b.height}`);
  let differing = 0;
  const over = (px, i, c) => Math.round((px[i + c] * px[i + 3]) / 255 + 255 - px[i + 3]);
  for (let i = 0; i < a.rgba.length; i += 4)
    for (let c = 0; c < 3; ++c)
      if (Math.abs(over(a.rgba, i, c) - over(b.rgba, i, c)) > tolerance) {
        ++differing;
        break;
      }
  return differing / (a.width * a.height);
}
