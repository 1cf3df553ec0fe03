// A picture open in the module: its size, its objects pulled one at a time as the converter
// pulls them (calling on past records the reader could not handle), an image's rows while it is
// the current object, the rewind, and the close that releases every block the module made.
//
// States: open → pulling (each next() frees the object before it) → ended (GO_END, or given up
// after failures) → rewind() back to open, or close() from any state.

import { unframed } from './extent.js';
import { Decoder } from './objects.js';
import { discard, loaded } from './module.js';

// As the converter: give up after 16 failed calls in a row or 1,000 in all.
const MAX_FAILURES_IN_A_ROW = 16;
const MAX_FAILURES = 1000;

let nextId = 1;

// The container a file's first bytes show, and the version of its metafile header.
function sniff(bytes) {
  const word = (at) => (at + 4 <= bytes.length ? new DataView(bytes.buffer, bytes.byteOffset + at, 4).getUint32(0, true) : 0);
  const half = (at) => (at + 2 <= bytes.length ? bytes[at] | (bytes[at + 1] << 8) : 0);
  let container = 'bare';
  let start = 0;
  if (word(0) === 0xc6d3d0c5) {
    container = 'eps';
    start = word(12);
    if (word(start) === 0x9ac6cdd7) container = 'eps-placeable';
  } else if (word(0) === 0x9ac6cdd7) {
    container = 'placeable';
  }
  if (word(start) === 0x9ac6cdd7) start += 22;
  return { container, version: half(start + 4) };
}

// Bytes of a Uint8Array, an ArrayBuffer or any typed array view.
export function toBytes(input) {
  if (input instanceof Uint8Array) return input;
  if (input instanceof ArrayBuffer) return new Uint8Array(input);
  if (ArrayBuffer.isView(input)) return new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
  throw new TypeError('wmfsrc: a picture opens from a Uint8Array, an ArrayBuffer or a Blob');
}

export class Picture {
  #module;
  #exports;
  #decoder;
  #handle;
  #id;
  #input;
  #current = 0; // the GO_IMAGE handed out last, freed at the next call
  #serial = 0; // counts the objects handed out, since a freed object's address comes back
  #strict;
  #tracking;

  constructor(input, { strict = false, tracking = false, facts = true, transformInJs = false } = {}) {
    const bytes = toBytes(input);
    this.#module = loaded();
    this.#exports = this.#module.exports;
    this.#decoder = new Decoder(this.#exports);
    this.#strict = strict;
    this.#tracking = tracking;
    this.#id = nextId++;
    this.#input = { bytes, position: 0, facts: new Map() };
    this.#module.pictures.set(this.#id, this.#input);
    // The module's flags: tracking 1, no facts 2, the transform in JavaScript 4.
    const flags = (tracking ? 1 : 0) | (facts ? 0 : 2) | (transformInJs ? 4 : 0);
    this.#handle = this.#call(() => this.#exports.wmfjs_open(this.#id, flags));
    if (!this.#handle) {
      this.#module.pictures.delete(this.#id);
      throw new Error('wmfsrc: not a Windows Metafile the reader can read, or a damaged one');
    }
    const info = this.#exports.wmfjs_info(this.#handle);
    const m = this.#decoder.memory;
    const kind = sniff(bytes);
    // The picture's size: device units (1/96 inch unless a placeable header says otherwise),
    // and inches.
    this.info = {
      container: kind.container,
      version: kind.version,
      width: m.getInt32(info + 0x40, true),
      height: m.getInt32(info + 0x44, true),
      widthInches: m.getFloat64(info + 0x18, true),
      heightInches: m.getFloat64(info + 0x20, true),
      // No frame of its own: drawings frame it by what it draws.
      unframed: unframed(bytes, kind.container),
    };
    this.#resetCounts();
  }

  #resetCounts() {
    // What the last pass met: objects handed out (GO_END not counted), failed calls, the
    // objects before the first failure, whether it reached GO_END.
    this.result = { objects: 0, failures: 0, objectsBeforeFailure: 0, ended: false, endedAtFailure: false };
  }

  // Runs a call into the module; a trap there (which never should happen) closes this picture
  // and retires the instance.
  #call(f) {
    try {
      return f();
    } catch (error) {
      if (error instanceof WebAssembly.RuntimeError) {
        discard(this.#module);
        this.#handle = 0;
      }
      throw error;
    }
  }

  #alive() {
    if (!this.#handle) throw new Error('wmfsrc: the picture is closed');
  }

  #releaseCurrent() {
    if (this.#current) {
      this.#input.facts.delete(this.#current);
      this.#exports.wmfjs_free(this.#handle, this.#current);
      this.#current = 0;
    }
  }

  // The next object, or null when the reader failed on this call (a further call reads on);
  // the last is { type: 'GO_END' }.
  next() {
    this.#alive();
    this.#releaseCurrent();
    const o = this.#call(() => this.#exports.wmfjs_next(this.#handle));
    const serial = ++this.#serial;
    if (!o) return null;
    const object = this.#decoder.decode(o);
    const facts = this.#input.facts.get(o);
    // An image's facts stay listed while it is current: the fourth bytes of its pixels are told
    // as its rows are read.
    if (object.type === 'GO_IMAGE') {
      const kept = facts ?? {};
      this.#input.facts.set(o, kept);
      Object.defineProperty(object, 'facts', { value: kept });
    } else if (facts) {
      this.#input.facts.delete(o);
      Object.defineProperty(object, 'facts', { value: facts });
    }
    if (object.type === 'GO_IMAGE') {
      this.#current = o;
      const image = o + 0x10;
      Object.defineProperty(object, 'readRow', {
        value: () => (this.#serial === serial && this.#current === o ? this.#readRow(image, object) : null),
      });
    } else if (object.type === 'GO_PATTERN') {
      // The pattern is the host's copy: its rows are kept here, and the block freed now.
      const rows = [];
      for (let row; rows.length < object.height && (row = this.#readRow(o + 0x18, object)); ) rows.push(row);
      this.#exports.wmfjs_free(this.#handle, o);
      let at = 0;
      Object.defineProperty(object, 'readRow', { value: () => (at < rows.length ? rows[at++] : null) });
      Object.defineProperty(object, 'storedRows', { value: rows });
    } else {
      this.#exports.wmfjs_free(this.#handle, o);
    }
    if (object.readRow)
      Object.defineProperty(object, 'rows', {
        value: function* rows() {
          for (let row; (row = object.readRow()); ) yield row;
        },
      });
    return object;
  }

  // One row of the image fields at image, a copy, or null once it delivers no more.
  #readRow(image, object) {
    const left = this.#call(() => this.#exports.wmfjs_read_row(this.#handle, image));
    if (left < -1) throw new Error(`wmfsrc: no memory for a row of ${object.rowBytes} bytes`);
    if (left < 0) return null;
    const at = this.#exports.wmfjs_row(this.#handle);
    return new Uint8Array(this.#exports.memory.buffer, at, object.rowBytes).slice();
  }

  // Every object in order, as the converter pulls them: past failed records (unless strict),
  // ending with the GO_END when the picture reaches it. this.result tells how it went.
  *objects() {
    this.#resetCounts();
    const r = this.result;
    let inARow = 0;
    for (;;) {
      const object = this.next();
      if (!object) {
        if (r.failures++ === 0) r.objectsBeforeFailure = r.objects;
        ++inARow;
        if (this.#strict || inARow >= MAX_FAILURES_IN_A_ROW || r.failures >= MAX_FAILURES) return;
        continue;
      }
      if (object.type === 'GO_END') {
        r.ended = true;
        r.endedAtFailure = inARow > 0;
        yield object;
        return;
      }
      inARow = 0;
      ++r.objects;
      yield object;
    }
  }

  [Symbol.iterator]() {
    return this.objects();
  }

  // Restarts the picture: the next object is its first again.
  rewind() {
    this.#alive();
    this.#releaseCurrent();
    this.#input.facts.clear();
    if (!this.#call(() => this.#exports.wmfjs_rewind(this.#handle))) throw new Error('wmfsrc: the rewind failed');
    this.#resetCounts();
  }

  // Blocks live in the module for this picture (counted only when opened with tracking).
  liveBlocks() {
    this.#alive();
    return this.#exports.wmfjs_live_blocks(this.#handle);
  }

  // Releases every block the module made for the picture. With tracking, throws when any was
  // still live or the services were misused.
  close() {
    if (!this.#handle) return;
    this.#releaseCurrent();
    const faults = this.#call(() => this.#exports.wmfjs_close(this.#handle));
    this.#handle = 0;
    this.#module.pictures.delete(this.#id);
    if (this.#tracking && faults) throw new Error(`wmfsrc: ${faults} blocks were left live or misused`);
  }
}
