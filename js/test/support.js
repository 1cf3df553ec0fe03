// What the tests share: where the repository's metafiles and the shared real files are, the
// native converter's dump of a file, and a JavaScript object turned into the dump's record of it
// (images and patterns with their rows summed up by the same 64-bit FNV-1a digest).
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
// The real metafiles beside the checkout (never copied into it); absent on a bare clone.
export const sharedFiles = process.env.WMFSRC_REAL_FILES || resolve(repo, '../shared/fidelity/files');
export const robustnessFiles = resolve(repo, '../shared/robustness');
// The native converter of scripts/test.sh's native build, or the one WMFSRC_CLI names.
export const nativeCli = process.env.WMFSRC_CLI || join(repo, 'build/native/wmfsrc');

// The metafiles under a folder, recursively, sorted; none when it is absent.
export function metafilesUnder(folder) {
  if (!existsSync(folder)) return [];
  const found = [];
  for (const name of readdirSync(folder).sort()) {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) found.push(...metafilesUnder(path));
    else if (/\.(wmf|eps)$/i.test(name)) found.push(path);
  }
  return found;
}

// A file's name in a test's title: from the repository, or from the shared files' folder.
export function shortName(path) {
  if (path.startsWith(sharedFiles)) return path.slice(sharedFiles.length + 1);
  return relative(repo, path);
}

// The native dump's lines and exit status (1 for a file it refuses or cuts short with --strict).
export function nativeDump(path, args = []) {
  try {
    const out = execFileSync(nativeCli, ['dump', ...args, path], {
      maxBuffer: 1 << 30,
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    return { status: 0, lines: splitLines(out.toString('latin1')) };
  } catch (error) {
    if (typeof error.status !== 'number') throw error;
    return { status: error.status, lines: splitLines(error.stdout.toString('latin1')) };
  }
}

function splitLines(text) {
  return text.split('\n').filter((line) => line.length > 0);
}

// The dump's limits on the rows it reads of one image.
const MAX_ROW_BYTES = 64 * 2 ** 20;
const MAX_IMAGE_BYTES = 256 * 2 ** 20;

// FNV-1a, 64-bit, kept in two 32-bit halves: the prime is 2^40 + 0x1b3.
export class Fnv64 {
  hi = 0xcbf29ce4;
  lo = 0x84222325;
  add(bytes) {
    let { hi, lo } = this;
    for (let i = 0; i < bytes.length; ++i) {
      lo ^= bytes[i];
      const low = (lo >>> 0) * 0x1b3;
      const carry = Math.floor(low / 0x100000000);
      hi = (Math.imul(hi, 0x1b3) + carry + (lo << 8)) >>> 0;
      lo = low >>> 0;
    }
    this.hi = hi;
    this.lo = lo;
  }
  hex() {
    return this.hi.toString(16).padStart(8, '0') + (this.lo >>> 0).toString(16).padStart(8, '0');
  }
}

// The object as the dump writes it: its fields, and for an image or a pattern the rows it
// delivers (read through it, so they are used up).
export function dumpRecord(object) {
  const record = { ...object };
  if (object.type !== 'GO_IMAGE' && object.type !== 'GO_PATTERN') return record;
  const digest = new Fnv64();
  let delivered = 0;
  let cut = false;
  if (object.rowBytes <= MAX_ROW_BYTES) {
    for (let row; delivered < object.height && (row = object.readRow()); ++delivered) {
      if ((delivered + 1) * (object.rowBytes + 1) > MAX_IMAGE_BYTES) {
        cut = true;
        break;
      }
      digest.add(row);
    }
  }
  record.rowsDelivered = delivered;
  record.rowsDigest = digest.hex();
  if (cut || object.rowBytes > MAX_ROW_BYTES) record.rowsCut = 1;
  return record;
}
