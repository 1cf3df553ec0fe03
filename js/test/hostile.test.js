// Hostile inputs: the fuzz corpus, the regression inputs, the shared robustness files and damaged
// copies of them (cut short, bytes changed) each end in an error from open() or a stream that
// reaches GO_END or gives up; never a trap inside the module, never a hang, never a block left
// live. And the module's memory does not grow over a thousand open, pull and close cycles.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import { loaded } from '../lib/module.js';
import { open, openSync, ready } from '../lib/index.js';
import { color, META, metafile, wordsOf } from './metafile.js';
import { metafilesUnder, repo, robustnessFiles, shortName } from './support.js';

await ready();

const MAX_ROW_BYTES = 16 * 2 ** 20;
const MAX_IMAGE_BYTES = 16 * 2 ** 20;
const MAX_ROWS = 65536;
// Seconds one input may take, its rewound pass included: far above what any takes.
const TIME_LIMIT_MS = 20000;

// Opens, pulls every object (every row of every image), rewinds, pulls again and closes, with
// the services counting every block. Returns how the first pass ended.
function drive(bytes) {
  let picture;
  try {
    picture = openSync(bytes, { tracking: true });
  } catch (error) {
    assert.ok(!(error instanceof WebAssembly.RuntimeError), `a trap in open: ${error.message}`);
    return 'refused';
  }
  const start = Date.now();
  const pass = () => {
    let last = null;
    for (const object of picture) {
      // Rows up to a bound: a damaged header may claim billions of rows the file never held,
      // which the reader delivers (as zeros) for as long as they are asked for.
      if (object.readRow && object.rowBytes <= MAX_ROW_BYTES)
        for (let row, read = 0, rows = 0; (row = object.readRow()); ) {
          assert.equal(row.length, object.rowBytes);
          if ((read += object.rowBytes + 1) > MAX_IMAGE_BYTES || ++rows >= MAX_ROWS) break;
        }
      last = object;
      assert.ok(Date.now() - start < TIME_LIMIT_MS, 'the picture does not end');
    }
    return last?.type === 'GO_END' ? 'ended' : 'gave up';
  };
  const first = pass();
  picture.rewind();
  pass();
  picture.close(); // throws on a block left live
  return first;
}

// A small deterministic generator, so that a failure names an input that can be made again.
function* damagedCopies(bytes, seed) {
  let state = seed >>> 0 || 1;
  const random = (n) => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return (state >>> 0) % n;
  };
  for (const fraction of [0.1, 0.37, 0.5, 0.83, 0.99]) yield ['cut', bytes.subarray(0, Math.floor(bytes.length * fraction))];
  for (let round = 0; round < 12; ++round) {
    const copy = bytes.slice();
    const changes = 1 + random(8);
    for (let i = 0; i < changes; ++i) {
      const at = random(copy.length);
      // Sizes and counts are where damage does the most: large values, zeros and sign bits.
      copy[at] = [0x00, 0xff, 0x7f, 0x80, random(256)][random(5)];
    }
    yield ['changed', copy];
  }
}

const hostile = [
  ...metafilesUnder(join(repo, 'tests/corpus/metafile')),
  ...metafilesUnder(join(repo, 'tests/regressions')),
  ...metafilesUnder(robustnessFiles),
];

describe('hostile inputs end in an error or GO_END', () => {
  for (const path of hostile) {
    test(shortName(path), () => {
      const bytes = readFileSync(path);
      drive(bytes);
      let seed = bytes.length;
      for (const [how, copy] of damagedCopies(bytes, seed++)) {
        try {
          drive(copy);
        } catch (error) {
          error.message = `${how} copy (seed ${seed - 1}): ${error.message}`;
          throw error;
        }
      }
    });
  }

  // The fuzz corpus's bitmaps and regions, whole and damaged, in the records their fuzz targets
  // put them in: a bitmap stretched (with a raster operation that may leave the page as it is)
  // and as a pattern brush; a region painted, inverted and filled with a brush never selected.
  const SRCCOPY = [0x0020, 0x00cc];
  const SRCPAINT = [0x0086, 0x00ee];
  const wrappers = [
    ['dib', (input) => {
      // The source's width and height as the first two bytes say (0: the bitmap's own).
      const [sourceWidth, sourceHeight] = [input[0] << 24 >> 24, input[1] << 24 >> 24];
      const dib = input.subarray(2);
      const placed = (rop) => [META.STRETCHDIB, ...rop, 0, sourceHeight, sourceWidth, 0, 0, -50, 60, 10, 5, ...wordsOf(dib)];
      return metafile([placed(SRCCOPY), placed(SRCPAINT), [META.DIBCREATEPATTERNBRUSH, 5, 0, ...wordsOf(dib)], [META.SELECTOBJECT, 0], [META.RECTANGLE, 10, 10, 0, 0]]);
    }],
    ['region', (region) =>
      metafile([
        [META.CREATEREGION, ...wordsOf(region)],
        [META.CREATEBRUSHINDIRECT, 2, ...color(10, 20, 30), 3],
        [META.RECTANGLE, 10, 10, 0, 0],
        [META.PAINTREGION, 0],
        [META.INVERTREGION, 0],
        [META.FILLREGION, 0, 1],
        [META.RECTANGLE, 10, 10, 0, 0],
      ])],
  ];
  for (const [folder, wrap] of wrappers)
    test(`the fuzz corpus's ${folder} inputs in their records`, () => {
      const dir = join(repo, 'tests/corpus', folder);
      for (const name of readdirSync(dir).sort()) {
        const bytes = readFileSync(join(dir, name));
        let seed = bytes.length;
        for (const [how, copy] of [['whole', bytes], ...damagedCopies(bytes, seed++)]) {
          try {
            drive(wrap(copy));
          } catch (error) {
            error.message = `${folder}/${name}, ${how} (seed ${seed - 1}): ${error.message}`;
            throw error;
          }
        }
      }
    });

  test('bytes that are no metafile are refused with an Error', async () => {
    for (const bytes of [new Uint8Array(0), new Uint8Array(17), new TextEncoder().encode('%!PS-Adobe-3.0 EPSF-3.0\n')])
      await assert.rejects(open(bytes), (error) => error instanceof Error && !(error instanceof WebAssembly.RuntimeError));
    assert.throws(() => openSync('a path'), TypeError);
  });
});

describe('memory', () => {
  const sample = readFileSync(join(repo, 'samples/pattern-region-clip.wmf'));
  const images = readFileSync(join(repo, 'samples/bitmap.wmf'));

  test('a thousand open, pull and close cycles do not grow the module', () => {
    const memory = loaded().exports.memory;
    const cycle = (bytes, readRows) => {
      const picture = openSync(bytes);
      for (const object of picture) if (readRows && object.readRow) for (const row of object.rows());
      picture.close();
    };
    for (let i = 0; i < 20; ++i) cycle(sample, true);
    const before = memory.buffer.byteLength;
    for (let i = 0; i < 1000; ++i) cycle(i % 2 ? sample : images, i % 3 !== 0);
    assert.equal(memory.buffer.byteLength, before);
  });

  // What a host may leave undone: rows unread, a picture closed half-way or right after open,
  // a rewind in the middle of an image. close() throws when a block is still live.
  const toImage = (p) => {
    for (let o; (o = p.next()) && o.type !== 'GO_END'; ) if (o.type === 'GO_IMAGE') return o;
    assert.fail('no GO_IMAGE');
  };
  const cases = [
    ['rows unread', sample, (p) => { for (const o of p) void o; }],
    ['closed after the first object', sample, (p) => { p.next(); }],
    ['closed right after open', sample, () => {}],
    ['closed in the middle of an image', images, (p) => { toImage(p).readRow(); }],
    ['rewound in the middle of an image', images, (p) => { toImage(p).readRow(); p.rewind(); for (const o of p) void o; }],
  ];
  for (const [name, bytes, use] of cases)
    test(`every block is released: ${name}`, () => {
      const picture = openSync(bytes, { tracking: true });
      use(picture);
      assert.doesNotThrow(() => picture.close());
    });

  test('rows of an image are no longer read once the next object is pulled', () => {
    const picture = openSync(images);
    const first = picture.next();
    assert.equal(first.type, 'GO_IMAGE');
    picture.next();
    assert.equal(first.readRow(), null);
    picture.close();
  });
});
