// The package's entry: open a metafile from a Uint8Array, an ArrayBuffer or a Blob, read its
// size and objects, and draw it as an SVG string or onto a Canvas 2D context.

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
export async function open(input, options = {}) {
  await ready(options.wasm);
  if (typeof Blob !== 'undefined' && input instanceof Blob) input = new Uint8Array(await input.arrayBuffer());
  return new Picture(toBytes(input), options);
}

// The same, once ready() has loaded the module.
export function openSync(input, options = {}) {
  return new Picture(toBytes(input), options);
}
