// The package's entry: open a metafile (bare, placeable, in a DOS EPS file, or gzip-compressed)
// from a Uint8Array, an ArrayBuffer or a Blob, read its size and objects, and draw it as an SVG
// string or onto a Canvas 2D context.

import { ready } from './module.js';
import { Picture, toBytes } from './picture.js';
import { toSVG } from './svg.js';
import { drawCanvas, pictureFrame } from './canvas.js';
import { textOf } from './charsets.js';

export { ready, Picture, toSVG, drawCanvas, pictureFrame, textOf };

// Opens a picture (loading the module first when it is not yet). options: strict (stop at the
// first record the reader cannot handle), tracking (count every block the module makes, so that
// close() throws on a leak), facts (false: the records' facts beyond the objects, which drawing
// uses, are not gathered), wasm (where wmfsrc.wasm is, or its bytes).
// A gzip-compressed metafile (.wmz) opens as the metafile it holds.
export async function open(input, options = {}) {
  await ready(options.wasm);
  if (typeof Blob !== 'undefined' && input instanceof Blob) input = new Uint8Array(await input.arrayBuffer());
  const bytes = toBytes(input);
  if (!compressed(bytes)) return new Picture(bytes, options);
  const metafile = await inflated(bytes);
  try {
    return new Picture(metafile, options);
  } catch (error) {
    throw new Error(`wmfsrc: the gzip-compressed stream holds no metafile the reader takes (${error.message})`);
  }
}

// The same, once ready() has loaded the module; a compressed metafile needs open(), which
// inflates it.
export function openSync(input, options = {}) {
  const bytes = toBytes(input);
  if (compressed(bytes)) throw new Error('wmfsrc: a gzip-compressed metafile opens with open(), which inflates it');
  return new Picture(bytes, options);
}

// The most a compressed metafile may hold, as the converter reads one: the reader's stream
// positions are 31 bits.
const kMostInflated = 2 ** 31 - 1;

function compressed(bytes) {
  return bytes.length >= 2 && bytes[0] === 0x1f && bytes[1] === 0x8b;
}

// The bytes a gzip stream holds, by the platform's DecompressionStream (Node 18 and browsers),
// stopped at kMostInflated.
async function inflated(bytes) {
  if (typeof DecompressionStream === 'undefined') {
    throw new Error('wmfsrc: this platform has no DecompressionStream to inflate a gzip-compressed metafile');
  }
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip')).getReader();
  const chunks = [];
  let length = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      length += value.length;
      if (length > kMostInflated) {
        await reader.cancel();
        throw new RangeError('wmfsrc: the gzip-compressed metafile holds more than 2 GiB');
      }
      chunks.push(value);
    }
  } catch (error) {
    if (error instanceof RangeError) throw error;
    throw new Error(`wmfsrc: the gzip-compressed data is damaged or cut short (${error.message})`);
  }
  const out = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
  }
  return out;
}
