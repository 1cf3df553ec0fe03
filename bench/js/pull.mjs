// Objects per second of the WebAssembly module in Node over one metafile held in memory, as
// wmfsrc-pull --memory measures the native plug-in: N passes, each pulling every object and
// reading every image row, the median pass printed as key=value fields, one line for each way of
// pulling (below): "module", the module's exports alone (next, read every row, free), and
// "host", the JavaScript host's objects (every object decoded into a plain object).
//
//   node bench/js/pull.mjs [--passes N] FILE
import { readFileSync } from 'node:fs';

import { loaded, ready } from '../../js/lib/module.js';
import { openSync } from '../../js/lib/index.js';

const args = process.argv.slice(2);
let passes = 5;
let file = null;
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--passes') passes = Number(args[++i]);
  else file = args[i];
}
if (!file) {
  console.error('usage: node bench/js/pull.mjs [--passes N] FILE');
  process.exit(2);
}
const bytes = readFileSync(file);
await ready();

const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The exports alone: the objects stay in the module's memory. Its own picture, as the host
// makes one: an id for the input, then the module's handle.
function moduleSource(flags) {
  const instance = loaded();
  const e = instance.exports;
  const input = { bytes, position: 0, facts: new Map() };
  instance.pictures.set(-1, input);
  const handle = e.wmfjs_open(-1, flags);
  return {
    rewind: () => {
      input.facts.clear();
      e.wmfjs_rewind(handle);
    },
    close: () => e.wmfjs_close(handle),
    handle,
  };
}

function modulePass(source) {
  const e = loaded().exports;
  const handle = source.handle;
  let objects = 0;
  let rows = 0;
  for (;;) {
    const o = e.wmfjs_next(handle);
    if (!o) continue;
    const type = e.wmfjs_type(o);
    if (type === 1) {
      e.wmfjs_free(handle, o);
      break;
    }
    ++objects;
    if (type === 22) while (e.wmfjs_read_row(handle, o + 0x10) >= 0) ++rows;
    e.wmfjs_free(handle, o);
  }
  return { objects, rows };
}

function hostPass(picture) {
  let objects = 0;
  let rows = 0;
  for (const object of picture) {
    if (object.type === 'GO_END') break;
    ++objects;
    if (object.type === 'GO_IMAGE') while (object.readRow()) ++rows;
  }
  return { objects, rows };
}

// The module with the observer's facts told to JavaScript (as for drawing), without them, and
// without them but with transformPoint, the service called for every coordinate, done in
// JavaScript; then the host's decoded objects, as for drawing and as for reading alone.
const modes = [
  ['module', modulePass, () => moduleSource(0)],
  ['module-nofacts', modulePass, () => moduleSource(2)],
  ['module-nofacts-transform-js', modulePass, () => moduleSource(2 | 4)],
  ['host', hostPass, () => openSync(bytes)],
  ['host-nofacts', hostPass, () => openSync(bytes, { facts: false })],
];
for (const [mode, pass, make] of modes) {
  const picture = make();
  const times = [];
  let counted;
  for (let p = 0; p < passes; ++p) {
    picture.rewind();
    const start = process.hrtime.bigint();
    counted = pass(picture);
    times.push(Number(process.hrtime.bigint() - start) / 1e9);
  }
  picture.close();
  const s = median(times);
  console.log(`mode=${mode} bytes=${bytes.length} objects=${counted.objects} rows=${counted.rows} passes=${passes} median_s=${s.toFixed(6)} objects_per_s=${Math.round(counted.objects / s)}`);
}
