// The object stream from JavaScript against the native converter's dump, line for line (rows by
// their digest), over the samples, the test corpus, the regression inputs and the shared real
// files: the same objects with the same fields in the same order, the same refusals, and the
// same stream again after a rewind.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { describe, test } from 'node:test';

import { open, openSync, ready } from '../lib/index.js';
import { dumpRecord, metafilesUnder, nativeCli, nativeDump, repo, sharedFiles, shortName } from './support.js';

const noNative = existsSync(nativeCli) ? false : `no native converter at ${nativeCli} (scripts/test.sh builds it)`;

// The JavaScript stream of a file as dump records, one pass or two with a rewind between; null
// when the picture does not open.
async function jsDump(path, { rewind = false } = {}) {
  let picture;
  try {
    picture = await open(readFileSync(path), { tracking: true });
  } catch (error) {
    if (error instanceof WebAssembly.RuntimeError) throw error;
    return null;
  }
  const records = [];
  for (const object of picture) records.push(dumpRecord(object));
  if (rewind) {
    picture.rewind();
    for (const object of picture) records.push(dumpRecord(object));
  }
  picture.close();
  return records;
}

async function compare(path, args = []) {
  const native = nativeDump(path, args);
  const records = await jsDump(path, { rewind: args.includes('--rewind') });
  if (records === null) {
    assert.equal(native.status, 1, 'JavaScript refused a file the converter opened');
    assert.deepEqual(native.lines, []);
    return;
  }
  for (let i = 0; i < Math.max(records.length, native.lines.length); ++i) {
    assert.ok(i < native.lines.length, `object ${i}: JavaScript has more objects than the dump: ${JSON.stringify(records[i])}`);
    assert.ok(i < records.length, `object ${i}: the dump has more objects: ${native.lines[i]}`);
    const expected = JSON.parse(native.lines[i]);
    // Key order too: the dump's fields in its order.
    assert.deepEqual(Object.keys(records[i]), Object.keys(expected), `object ${i}: fields`);
    assert.deepEqual(records[i], expected, `object ${i}`);
  }
}

const groups = [
  ['samples', metafilesUnder(join(repo, 'samples')), false],
  ['the test corpus', metafilesUnder(join(repo, 'tests/corpus/metafile')), false],
  ['the regression inputs', metafilesUnder(join(repo, 'tests/regressions')), false],
  ['the shared real files', metafilesUnder(sharedFiles), `no shared real files at ${sharedFiles}`],
];

await ready();

for (const [name, files, absent] of groups) {
  describe(`dump equality: ${name}`, { skip: noNative || (files.length === 0 && absent) }, () => {
    for (const path of files) test(shortName(path), () => compare(path));
  });
}

describe('dump equality after a rewind', { skip: noNative }, () => {
  for (const path of metafilesUnder(join(repo, 'samples'))) test(shortName(path), () => compare(path, ['--rewind']));
});

describe('inputs', () => {
  // The same picture from each form of its bytes: the same size and the same objects.
  test('a Uint8Array, an ArrayBuffer, a DataView and a Blob open the same picture', async () => {
    const bytes = readFileSync(join(repo, 'samples/shapes.eps'));
    const forms = [
      new Uint8Array(bytes),
      bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length),
      new DataView(bytes.buffer, bytes.byteOffset, bytes.length),
      new Blob([bytes]),
    ];
    const seen = [];
    for (const form of forms) {
      const picture = await open(form);
      seen.push(JSON.stringify([picture.info, [...picture]]));
      picture.close();
    }
    assert.equal(new Set(seen).size, 1);
    assert.match(seen[0], /"container":"eps-placeable"/);
  });

  // A gzip-compressed metafile (.wmz) opens as the one it holds; compressed bytes of no metafile,
  // or cut short, say so, and the synchronous open refuses them by name.
  test('a gzip-compressed metafile opens as the metafile it holds', async () => {
    const bytes = readFileSync(join(repo, 'samples/shapes.wmf'));
    const plain = await open(bytes);
    const expected = JSON.stringify([plain.info, [...plain]]);
    plain.close();
    const wmz = gzipSync(bytes);
    const picture = await open(new Blob([wmz]));
    assert.equal(JSON.stringify([picture.info, [...picture]]), expected);
    picture.close();
    await assert.rejects(open(gzipSync(Buffer.from('not a metafile at all'))), /gzip-compressed stream holds no metafile/);
    await assert.rejects(open(wmz.subarray(0, wmz.length / 2)), /gzip-compressed data is damaged or cut short/);
    assert.throws(() => openSync(wmz), /opens with open\(\)/);
  });
});
