// The viewer page in headless Chromium: the canvas drawing of every shared file against the
// converter's PNG of it (at most 15 % of the pixels off by more than 48 in a channel, the median
// file under 1 %, the files that differ most named), and a user's session: open a file through
// the file chooser, zoom in with the button, save the picture as PNG and as SVG.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import { Browser, findChromium, serve } from './browser.js';
import { color, META, metafile } from './metafile.js';
import { decodePng, differingShare } from './png.js';
import { metafilesUnder, nativeCli, repo, sharedFiles, shortName } from './support.js';

const run = promisify(execFile);
// Where the test server has a file: under the repository or the shared files.
const urlOf = (path) => (path.startsWith(sharedFiles) ? `/shared/${relative(sharedFiles, path)}` : `/repo/${relative(repo, path)}`);
const web = join(repo, 'build/web');
const chromium = findChromium();
// The picture that the expression opens in the page (with the package as m), drawn on a canvas
// of the size of the converter's PNG, decoded here; null when it does not open.
async function drawnInPage(page, opening, { width, height }) {
  const url = await page.evaluate(`(async () => {
    const m = await import('./lib/index.js');
    let picture;
    try { picture = await ${opening}; } catch { return null; }
    const canvas = document.createElement('canvas');
    canvas.width = ${width};
    canvas.height = ${height};
    m.drawCanvas(canvas.getContext('2d'), picture);
    picture.close();
    return canvas.toDataURL('image/png');
  })()`);
  return url && decodePng(Buffer.from(url.split(',')[1], 'base64'));
}

const MAX_SHARE = 0.15;
const MAX_MEDIAN_SHARE = 0.01;

const missing = !chromium
  ? 'no Chromium on PATH (or CHROMIUM)'
  : !existsSync(join(web, 'lib/wmfsrc.wasm'))
    ? 'no viewer in build/web (scripts/build-js.sh lays it out)'
    : false;

describe('the viewer page in Chromium', { skip: missing }, () => {
  let server;
  let browser;
  let page;
  const scratch = mkdtempSync(join(tmpdir(), 'wmfsrc-viewer-'));

  before(async () => {
    server = await serve(web, { repo, shared: sharedFiles });
    browser = new Browser(chromium);
    page = await browser.page(`${server.url}/`);
    await page.waitFor('document.body.dataset.ready === "true"');
  });
  after(async () => {
    await browser?.close();
    await server?.close();
    rmSync(scratch, { recursive: true, force: true });
  });

  const nativeMissing = existsSync(nativeCli) ? false : `no native converter at ${nativeCli}`;
  test('canvas drawings match the converter\'s PNGs', { skip: nativeMissing }, async (t) => {
    const files = [...metafilesUnder(join(repo, 'samples')), ...metafilesUnder(sharedFiles)];
    const shares = [];
    for (const [n, path] of files.entries()) {
      const png = join(scratch, `${n}.png`);
      try {
        await run(nativeCli, ['render', path, '-o', png]);
      } catch {
        // a warning's exit status; the PNG is there when it was drawn
      }
      if (!existsSync(png)) continue;
      const native = decodePng(readFileSync(png));
      const drawn = await drawnInPage(page, `m.open(await (await fetch(${JSON.stringify(urlOf(path))})).blob())`, native);
      if (!drawn) continue;
      shares.push([differingShare(native, drawn), shortName(path)]);
    }
    shares.sort((a, b) => b[0] - a[0]);
    const median = shares[Math.floor(shares.length / 2)][0];
    t.diagnostic(`canvas against PNG: ${shares.length} files, median ${(100 * median).toFixed(2)} % of the pixels differ; most: ` +
      shares.slice(0, 5).map(([s, name]) => `${name} ${(100 * s).toFixed(1)} %`).join(', '));
    const over = shares.filter(([s]) => s > MAX_SHARE);
    assert.deepEqual(over.map(([s, name]) => `${name} ${(100 * s).toFixed(1)} %`), []);
    assert.ok(median <= MAX_MEDIAN_SHARE);
  });

  // Fills that merge, mix and mask with the page in colours where no blend mode gives the same
  // (0x33 | 0xcc is 0xff, not their larger), over one another: the canvas takes them through the
  // page's pixels and matches the converter's PNG to the pixel.
  test('raster operations on a canvas are exact', { skip: nativeMissing }, async () => {
    const brush = (r, g, b, index) => [[META.CREATEBRUSHINDIRECT, 0, ...color(r, g, b), 0], [META.SELECTOBJECT, index]];
    const bytes = metafile([
      [META.SETWINDOWORG, 0, 0],
      [META.SETWINDOWEXT, 100, 100],
      [META.CREATEPENINDIRECT, 5, 0, 0, ...color(0, 0, 0)], // no outline
      [META.SELECTOBJECT, 0],
      ...brush(0x33, 0x66, 0x99, 1),
      [META.RECTANGLE, 90, 90, 10, 10],
      [META.SETROP2, 15], // merge (or)
      ...brush(0xcc, 0x99, 0x35, 2),
      [META.RECTANGLE, 60, 60, 0, 0],
      [META.SETROP2, 7], // exclusive or
      ...brush(0x5a, 0xf0, 0x0f, 3),
      [META.RECTANGLE, 100, 100, 40, 40],
      [META.SETROP2, 9], // mask (and)
      ...brush(0xa5, 0x3c, 0xf6, 4),
      [META.RECTANGLE, 80, 30, 20, 70],
      [META.SETROP2, 6], // not (the page inverted)
      [META.RECTANGLE, 50, 95, 45, 5],
    ]);
    const path = join(scratch, 'rops.wmf');
    writeFileSync(path, bytes);
    await run(nativeCli, ['render', path, '-o', `${path}.png`]);
    const native = decodePng(readFileSync(`${path}.png`));
    const drawn = await drawnInPage(page, `m.open(new Uint8Array(${JSON.stringify(Array.from(bytes))}))`, native);
    assert.equal(differingShare(native, drawn, 2), 0);
  });

  test('a user opens a file, zooms in and saves it as PNG and SVG', async () => {
    const downloads = join(scratch, 'downloads');
    await page.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    const { root } = await page.send('DOM.getDocument');
    const { nodeId } = await page.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#file' });
    await page.send('DOM.setFileInputFiles', { nodeId, files: [join(repo, 'samples/shapes-placeable.wmf')] });
    await page.waitFor(`/objects/.test(document.getElementById('status').textContent)`);
    // 4 x 3 inches at 96 to the inch; the list holds the objects, GO_END last.
    const size = () => page.evaluate(`[document.getElementById('picture').width, document.getElementById('picture').height]`);
    assert.deepEqual(await size(), [384, 288]);
    const listed = await page.evaluate(`[...document.querySelectorAll('#objects li')].map((li) => li.textContent.split(' ')[0])`);
    assert.equal(listed.at(-1), 'GO_END');
    assert.ok(listed.includes('GO_RECT'));

    await page.click('#zoom-in');
    await page.waitFor(`document.getElementById('picture').width === 768`);
    assert.deepEqual(await size(), [768, 576]);

    await page.click('#save-png');
    await page.click('#save-svg');
    const until = Date.now() + 10000;
    while (Date.now() < until && !(existsSync(downloads) && readdirSync(downloads).filter((f) => !f.endsWith('.crdownload')).length === 2))
      await new Promise((r) => setTimeout(r, 50));
    const png = decodePng(readFileSync(join(downloads, 'shapes-placeable.png')));
    assert.deepEqual([png.width, png.height], [768, 576]);
    const svg = readFileSync(join(downloads, 'shapes-placeable.svg'), 'utf8');
    assert.match(svg, /viewBox="0 0 400 300"/);
  });

  test('a file that is not a metafile is named with the reason', async () => {
    const { root } = await page.send('DOM.getDocument');
    const { nodeId } = await page.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#file' });
    await page.send('DOM.setFileInputFiles', { nodeId, files: [join(repo, 'README.md')] });
    await page.waitFor(`/README\\.md: .*not a Windows Metafile/.test(document.getElementById('status').textContent)`);
  });
});
