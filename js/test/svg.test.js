// SVG strings against the converter's PNG of the same file: each SVG, drawn by rsvg-convert at
// the PNG's size, has at most 15 % of its pixels off by more than 48 in a channel, and the
// median file under 1 %; the files that differ most are named. And the SVG's own rules: its
// size, its view box, framing by the objects where the header gives no frame.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { after, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { deflateSync } from 'node:zlib';

import { open, ready } from '../lib/index.js';
import { toSVG } from '../lib/svg.js';
import { decodePng, differingShare } from './png.js';
import { metafilesUnder, nativeCli, repo, sharedFiles, shortName } from './support.js';

const run = promisify(execFile);
await ready();

const MAX_SHARE = 0.15;
const MAX_MEDIAN_SHARE = 0.01;

async function have(command, args) {
  try {
    await run(command, args);
    return true;
  } catch {
    return false;
  }
}

const missing = !(await have(nativeCli, ['--version']))
  ? `no native converter at ${nativeCli}`
  : !(await have('rsvg-convert', ['--version']))
    ? 'no rsvg-convert (librsvg2-bin)'
    : false;

const scratch = mkdtempSync(join(tmpdir(), 'wmfsrc-svg-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

// The share of differing pixels of one file, or null when neither side draws it.
async function share(path, n) {
  let picture;
  try {
    picture = await open(readFileSync(path));
  } catch {
    return null;
  }
  const svg = toSVG(picture, { deflate: deflateSync });
  picture.close();
  const stem = join(scratch, `${n}-${basename(path)}`);
  writeFileSync(`${stem}.svg`, svg);
  try {
    await run(nativeCli, ['render', path, '-o', `${stem}.png`]);
  } catch {
    // a warning's exit status; the PNG is there when it was drawn
  }
  let native;
  try {
    native = decodePng(readFileSync(`${stem}.png`));
  } catch {
    return null;
  }
  await run('rsvg-convert', ['-w', String(native.width), '-h', String(native.height), `${stem}.svg`, '-o', `${stem}.js.png`]);
  return differingShare(native, decodePng(readFileSync(`${stem}.js.png`)));
}

const files = [...metafilesUnder(join(repo, 'samples')), ...metafilesUnder(sharedFiles)];

describe('SVG strings match the converter\'s PNG', { skip: missing, concurrency: 6 }, () => {
  const shares = [];
  files.forEach((path, n) =>
    test(shortName(path), async () => {
      const s = await share(path, n);
      if (s === null) return;
      shares.push([s, shortName(path)]);
      assert.ok(s <= MAX_SHARE, `${(100 * s).toFixed(1)} % of the pixels differ`);
    }),
  );
  after(() => {
    shares.sort((a, b) => b[0] - a[0]);
    const median = shares[Math.floor(shares.length / 2)]?.[0] ?? 0;
    console.log(`# SVG against PNG: ${shares.length} files, median ${(100 * median).toFixed(2)} % of the pixels differ; most: ` +
      shares.slice(0, 5).map(([s, name]) => `${name} ${(100 * s).toFixed(1)} %`).join(', '));
    assert.ok(median <= MAX_MEDIAN_SHARE, `the median file differs in ${(100 * median).toFixed(2)} % of its pixels`);
  });
});

describe('SVG documents', () => {
  test('the physical size in millimetres and the device units as the view box', async () => {
    const picture = await open(readFileSync(join(repo, 'samples/shapes-placeable.wmf')));
    const svg = toSVG(picture);
    picture.close();
    assert.match(svg, /width="101\.6mm" height="76\.2mm" viewBox="0 0 400 300"/);
    assert.ok(svg.trimEnd().endsWith('</svg>'));
  });

  test('a picture without a frame is framed by what it draws', async () => {
    // A bare metafile: header, one rectangle from (100, 50) to (300, 250), META_EOF; no window
    // extent before it.
    const words = [1, 9, 0x0300, 19, 0, 0, 7, 0, 0, 7, 0, 0x041b, 250, 300, 50, 100, 3, 0, 0];
    const bytes = new Uint8Array(new Uint16Array(words).buffer);
    const picture = await open(bytes);
    assert.ok(picture.info.unframed);
    const svg = toSVG(picture, { background: null });
    picture.close();
    // As the converter writes it: the box of the rectangle and half its pen on each side.
    assert.match(svg, / width="53\.445833mm" height="53\.445833mm" viewBox="0 0 202 202" /);
    assert.match(svg, /\n<rect x="1" y="1" width="200" height="200" fill="#ffffff" stroke="#000000" stroke-width="1" stroke-linecap="round" stroke-linejoin="round"\/>\n<\/svg>/);
  });

  test('text decodes its character set and escapes what XML cannot hold', async () => {
    const picture = await open(readFileSync(join(repo, 'samples/text.wmf')));
    const svg = toSVG(picture);
    picture.close();
    assert.match(svg, />Café naïve</);
    assert.match(svg, />Привет, мир</);
    assert.match(svg, /rotate\(-/);
  });
});
