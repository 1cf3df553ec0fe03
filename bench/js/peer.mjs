// The viewer's module beside the `wmf` npm package in headless Chromium, on the shared files:
// for each file, whether each draws it onto a canvas without throwing, and the time it takes
// (open and draw; wmf's draw_canvas, which parses and draws, in a worker that is stopped after
// 10 s). Prints one line per file and the
// totals; with --pictures DIR writes both canvases of every file as PNG there, side by side, for
// a look.
//
//   node bench/js/peer.mjs --wmf PATH/TO/wmf/dist/wmf.js [--pictures DIR] FOLDER...
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { Browser, findChromium, serve } from '../../js/test/browser.js';
import { metafilesUnder } from '../../js/test/support.js';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const args = process.argv.slice(2);
let wmf = null;
let pictures = null;
const folders = [];
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--wmf') wmf = resolve(args[++i]);
  else if (args[i] === '--pictures') pictures = resolve(args[++i]);
  else folders.push(resolve(args[i]));
}
if (!wmf || folders.length === 0) {
  console.error('usage: node bench/js/peer.mjs --wmf PATH/TO/wmf.js [--pictures DIR] FOLDER...');
  process.exit(2);
}
const chromium = findChromium();
if (!chromium) {
  console.error('peer: no Chromium on PATH (or CHROMIUM)');
  process.exit(2);
}
if (pictures) mkdirSync(pictures, { recursive: true });

const server = await serve(join(repo, 'build/web'), { peer: dirname(wmf), worker: join(repo, 'bench/js'), files: '/' });
const browser = new Browser(chromium);
const page = await browser.page(`${server.url}/`);
await page.waitFor('document.body.dataset.ready === "true"');
// A file the peer takes longer than this over is stopped and counted as not drawn.
const PEER_LIMIT_MS = 10000;

const results = [];
for (const path of folders.flatMap((f) => metafilesUnder(f))) {
  const r = await page.evaluate(`(async () => {
    const m = await import('./lib/index.js');
    const bytes = new Uint8Array(await (await fetch(${JSON.stringify('/files' + path)})).arrayBuffer());
    const out = {};
    // Both draw at their own idea of the picture's size at 96 to the inch.
    let t = performance.now();
    try {
      const picture = await m.open(bytes);
      const frame = m.pictureFrame(picture);
      const canvas = document.createElement('canvas');
      canvas.width = frame.pixelsWide;
      canvas.height = frame.pixelsHigh;
      m.drawCanvas(canvas.getContext('2d'), picture);
      picture.close();
      out.ours = { ms: performance.now() - t, png: ${pictures ? 'canvas.toDataURL()' : 'null'} };
    } catch (error) {
      out.ours = { error: String(error.message ?? error), ms: performance.now() - t };
    }
    // The peer reads a bare metafile only: it is given the metafile section (no placeable
    // header, an EPS file's section), which is how a spreadsheet library hands it over.
    const word = (at) => new DataView(bytes.buffer).getUint32(at, true);
    let section = bytes;
    if (section.length >= 30 && word(0) === 0xc6d3d0c5) section = section.slice(word(12), word(12) + word(16));
    if (section.length >= 22 && new DataView(section.buffer, section.byteOffset).getUint32(0, true) === 0x9ac6cdd7) section = section.slice(22);
    // The peer in a worker, stopped when it does not finish.
    out.peer = await new Promise((resolve) => {
      const worker = new Worker('/worker/peer-worker.js');
      const timer = setTimeout(() => { worker.terminate(); resolve({ error: 'did not finish in ${PEER_LIMIT_MS / 1000} s', ms: ${PEER_LIMIT_MS} }); }, ${PEER_LIMIT_MS});
      worker.onmessage = async ({ data }) => {
        clearTimeout(timer);
        worker.terminate();
        const png = data.png && ${pictures ? 'true' : 'false'} ? await new Promise((r) => { const f = new FileReader(); f.onload = () => r(f.result); f.readAsDataURL(data.png); }) : null;
        resolve({ ...data, png });
      };
      worker.onerror = (event) => { clearTimeout(timer); worker.terminate(); resolve({ error: String(event.message), ms: 0 }); };
      worker.postMessage(section);
    });
    return out;
  })()`);
  const name = relative(resolve(folders[0], '..'), path);
  results.push({ name, ...r });
  if (pictures)
    for (const side of ['ours', 'peer'])
      if (r[side].png) writeFileSync(join(pictures, `${name.replace(/[\\/]/g, '_')}.${side}.png`), Buffer.from(r[side].png.split(',')[1], 'base64'));
  console.log(`${name}\tours ${r.ours.error ? 'threw: ' + r.ours.error : r.ours.ms.toFixed(1) + ' ms'}\twmf ${r.peer.error ? 'threw: ' + r.peer.error.slice(0, 60) : r.peer.ms.toFixed(1) + ' ms'}`);
}
await browser.close();
await server.close();

const drawn = (side) => results.filter((r) => !r[side].error);
const median = (values) => (values.length ? values.sort((a, b) => a - b)[Math.floor(values.length / 2)] : 0);
const both = results.filter((r) => !r.ours.error && !r.peer.error);
console.log(`files ${results.length}: drawn without throwing: wmfsrc ${drawn('ours').length}, wmf ${drawn('peer').length}`);
console.log(`median ms per file (files both draw, ${both.length}): wmfsrc ${median(both.map((r) => r.ours.ms)).toFixed(2)}, wmf ${median(both.map((r) => r.peer.ms)).toFixed(2)}`);
console.log(`total ms (files both draw): wmfsrc ${both.reduce((a, r) => a + r.ours.ms, 0).toFixed(0)}, wmf ${both.reduce((a, r) => a + r.peer.ms, 0).toFixed(0)}`);
