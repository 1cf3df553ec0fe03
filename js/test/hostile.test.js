// Hostile inputs: the fuzz corpus, the regression inputs, the shared robustness files and damaged
// copies of them (cut short, bytes changed) each end in an error from open() or a stream that
// reaches GO_END or gives up; never a trap inside the module, never a hang, never a block left
// live. And the module's memory does not grow over a thousand open, pull and close cycles.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import { loaded } from '../lib/module.js';
import { open, openSync, ready } from '../lib/index.js';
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
