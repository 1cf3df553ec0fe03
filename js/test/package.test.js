// The npm package as npm packs it: the tarball holds the modules, the types, the module and the
// licence and nothing of the tests; installed into a project, `import 'wmfsrc'` opens a
// metafile and makes its SVG in a Node process of its own.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { repo } from './support.js';

let npm = null;
try {
  execFileSync('npm', ['--version'], { stdio: 'ignore' });
  npm = 'npm';
} catch {
  // skipped below
}

test('npm pack makes a package that installs and runs', { skip: npm ? false : 'no npm' }, () => {
  const scratch = mkdtempSync(join(tmpdir(), 'wmfsrc-package-'));
  try {
    const out = execFileSync(npm, ['pack', '--json', '--pack-destination', scratch], { cwd: join(repo, 'js') }).toString();
    const [{ filename, files }] = JSON.parse(out);
    const paths = files.map((f) => f.path).sort();
    for (const needed of ['LICENSE', 'README.md', 'lib/index.d.ts', 'lib/index.js', 'lib/wmfsrc.wasm', 'package.json']) assert.ok(paths.includes(needed), needed);
    assert.deepEqual(paths.filter((p) => !p.startsWith('lib/') && !['LICENSE', 'README.md', 'package.json'].includes(p)), []);

    const project = join(scratch, 'project');
    const installed = join(project, 'node_modules/wmfsrc');
    mkdirSync(installed, { recursive: true });
    execFileSync('tar', ['-xzf', join(scratch, filename), '-C', installed, '--strip-components=1']);
    writeFileSync(
      join(project, 'use.mjs'),
      `import { open, toSVG } from 'wmfsrc';
       import { readFile } from 'node:fs/promises';
       const picture = await open(await readFile(process.argv[2]));
       const svg = toSVG(picture);
       picture.close();
       console.log(JSON.stringify({ info: picture.info, svg }));`,
    );
    const { info, svg } = JSON.parse(execFileSync(process.execPath, ['use.mjs', join(repo, 'samples/shapes.eps')], { cwd: project }).toString());
    assert.equal(info.container, 'eps-placeable');
    assert.match(svg, /^<\?xml[^]*<\/svg>\n$/);
    assert.ok(readdirSync(installed).includes('LICENSE'));
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});
