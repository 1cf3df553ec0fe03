// The WebAssembly module and what it imports: loading and instantiating wmfsrc.wasm once, the
// inputs whose bytes the module reads through its stream, and the facts the reader's observer
// tells about the records behind the objects, kept until the object they belong to is decoded.

const WASI_ENOSYS = 52;

let compiled = null; // the WebAssembly.Module
let instance = null; // { exports, pictures }
let loading = null;

// The bytes of the module: the caller's, or wmfsrc.wasm beside this file (read from the file
// system in Node, fetched in a browser).
async function moduleBytes(source) {
  if (source instanceof WebAssembly.Module) return source;
  if (source instanceof ArrayBuffer || ArrayBuffer.isView(source)) return source;
  const url = source ? new URL(source, import.meta.url) : new URL('./wmfsrc.wasm', import.meta.url);
  if (url.protocol === 'file:') {
    const { readFile } = await import('node:fs/promises');
    return readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`wmfsrc: ${url}: ${response.status} ${response.statusText}`);
  return response.arrayBuffer();
}

function makeImports(record) {
  const pictures = record.pictures;
  const bytesOf = (id) => pictures.get(id);
  const memory = () => record.exports.memory.buffer;
  const factsOf = (id, object) => {
    const picture = pictures.get(id);
    let facts = picture.facts.get(object);
    if (!facts) picture.facts.set(object, (facts = {}));
    return facts;
  };
  return {
    wmfjs: {
      read(id, dst, count) {
        const input = bytesOf(id);
        const n = Math.max(0, Math.min(count, input.bytes.length - input.position));
        if (n > 0) {
          new Uint8Array(memory(), dst, n).set(input.bytes.subarray(input.position, input.position + n));
          input.position += n;
        }
        return n;
      },
      seek(id, offset) {
        if (offset < 0) return 0;
        bytesOf(id).position = offset;
        return 1;
      },
      tell(id) {
        return bytesOf(id).position;
      },
      blit(id, object, rasterOp, brush) {
        const view = new DataView(memory());
        factsOf(id, object).blit = {
          rasterOp: rasterOp >>> 0,
          brushStyle: view.getUint32(brush + 0x20, true),
          brushColor: [view.getUint8(brush + 0x24), view.getUint8(brush + 0x25), view.getUint8(brush + 0x26)],
          backColor: [view.getUint8(brush + 0x28), view.getUint8(brush + 0x29), view.getUint8(brush + 0x2a)],
          backOpaque: view.getUint32(brush + 0x2c, true),
          patternIndex: view.getInt32(brush + 0x34, true),
        };
      },
      widePixels(id, image, rowIndex, firstColumn, pixels, count) {
        // Keyed by the image's object, whose fields begin 16 bytes in.
        const facts = factsOf(id, image - 0x10);
        const view = new DataView(memory());
        const width = view.getUint32(image + 0x18, true);
        const height = view.getUint32(image + 0x1c, true);
        if (!facts.fourthBytes) {
          if (width * height > 1 << 28) return;
          facts.fourthBytes = new Uint8Array(width * height);
        }
        const bytes = new Uint8Array(memory(), pixels, count * 4);
        const start = rowIndex * width + firstColumn;
        for (let i = 0; i < count && firstColumn + i < width && rowIndex < height; ++i)
          facts.fourthBytes[start + i] = bytes[4 * i + 3];
      },
      advances(id, text, values, count, stepX, stepY) {
        const view = new DataView(memory());
        const advances = new Int16Array(count);
        for (let i = 0; i < count; ++i) advances[i] = view.getInt16(values + 2 * i, true);
        factsOf(id, text).advances = { advances, stepX, stepY };
      },
      font(id, object, storedHeight) {
        factsOf(id, object).storedHeight = storedHeight;
      },
      // The services' point mapping, as the reference host's: (x * e0 + e6, y * e4 + e7), each
      // rounded to the nearest integer, halves away from zero, held at the ends of the range.
      transformPoint(point, transform) {
        const view = new DataView(memory());
        const e = (k) => view.getFloat64(transform + 8 + 8 * k, true);
        const round = (v) => (v !== v ? 0 : v >= 2147483647.5 ? 2147483647 : v <= -2147483648.5 ? -2147483648 : Math.sign(v) * Math.round(Math.abs(v)));
        view.setInt32(point, round(view.getInt32(point, true) * e(0) + e(6)), true);
        view.setInt32(point + 4, round(view.getInt32(point + 4, true) * e(4) + e(7)), true);
      },
    },
    // The C library's stdio, which nothing the module runs writes through.
    wasi_snapshot_preview1: {
      fd_close: () => WASI_ENOSYS,
      fd_seek: () => WASI_ENOSYS,
      fd_write: () => WASI_ENOSYS,
    },
  };
}

// A new instance of the compiled module, with a registry of its pictures of its own.
function instantiate() {
  const record = { exports: null, pictures: new Map() };
  record.exports = new WebAssembly.Instance(compiled, makeImports(record)).exports;
  record.exports._initialize();
  instance = record;
  return instance;
}

// Compiles the module once; later calls return the same. source: a URL or path of wmfsrc.wasm,
// its bytes, or a compiled WebAssembly.Module.
export function ready(source) {
  if (instance || compiled) return Promise.resolve(loaded());
  if (!loading) {
    loading = (async () => {
      const bytes = await moduleBytes(source);
      compiled = bytes instanceof WebAssembly.Module ? bytes : await WebAssembly.compile(bytes);
      return loaded();
    })().finally(() => {
      loading = null;
    });
  }
  return loading;
}

// The instance, for synchronous use once ready() has compiled the module.
export function loaded() {
  if (instance) return instance;
  if (!compiled) throw new Error('wmfsrc: the module is not loaded yet: await ready() first');
  return instantiate();
}

// After a trap the module's memory may be half-way through a change: the next picture gets a new
// instance, and the pictures still open on the failed one can no longer be used.
export function discard(failed) {
  if (instance === failed) instance = null;
}
