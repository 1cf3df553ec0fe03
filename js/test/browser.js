// Headless Chromium for the tests, driven over the DevTools protocol on a pipe (no WebSocket,
// no package): start it, open a page, evaluate in it, send input, and stop it. And a static
// server on the loopback address for the viewer's folder and the files a test loads.
import { spawn, execFileSync } from 'node:child_process';
import { createReadStream, existsSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';

// Chromium from CHROMIUM, else the first on PATH; null when there is none.
export function findChromium() {
  if (process.env.CHROMIUM) return existsSync(process.env.CHROMIUM) ? process.env.CHROMIUM : null;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim() || null;
    } catch {
      // not this one
    }
  }
  return null;
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

// Serves root at /, and each folder of mounts at /name/; resolves to { url, close }.
export function serve(root, mounts = {}) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    let file = null;
    for (const [name, folder] of Object.entries(mounts))
      if (path.startsWith(`/${name}/`)) file = join(folder, normalize(path.slice(name.length + 2)).replace(/^(\.\.\/)+/, ''));
    file ??= join(root, normalize(path === '/' ? '/index.html' : path).replace(/^(\.\.\/)+/, ''));
    if (!existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () =>
      resolve({ url: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((done) => server.close(done)) }),
    ),
  );
}

export class Browser {
  #process;
  #next = 1;
  #waiting = new Map();
  #listeners = [];
  #buffer = '';
  #profile;

  constructor(executable) {
    this.#profile = mkdtempSync(join(tmpdir(), 'wmfsrc-chromium-'));
    const flags = [
      '--headless=new', '--remote-debugging-pipe', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--hide-scrollbars', '--force-device-scale-factor=1', `--user-data-dir=${this.#profile}`,
    ];
    // Chromium refuses to start as root with its sandbox on.
    if (process.getuid?.() === 0) flags.push('--no-sandbox');
    this.#process = spawn(executable, [...flags, 'about:blank'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
    this.#process.stdio[4].on('data', (chunk) => this.#receive(chunk));
    this.exited = new Promise((resolve) => this.#process.on('exit', resolve));
  }

  #receive(chunk) {
    this.#buffer += chunk.toString();
    let end;
    while ((end = this.#buffer.indexOf('\0')) >= 0) {
      const message = JSON.parse(this.#buffer.slice(0, end));
      this.#buffer = this.#buffer.slice(end + 1);
      if (message.id && this.#waiting.has(message.id)) {
        const { resolve, reject } = this.#waiting.get(message.id);
        this.#waiting.delete(message.id);
        if (message.error) reject(new Error(`${message.error.message} ${message.error.data ?? ''}`));
        else resolve(message.result);
      } else {
        for (const listener of this.#listeners) listener(message);
      }
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.#next++;
    this.#process.stdio[3].write(JSON.stringify({ id, method, params, sessionId }) + '\0');
    return new Promise((resolve, reject) => this.#waiting.set(id, { resolve, reject }));
  }

  // The next event of the method (in the session) that satisfies the test.
  event(method, sessionId, test = () => true) {
    return new Promise((resolve) => {
      const listener = (message) => {
        if (message.method === method && message.sessionId === sessionId && test(message.params)) {
          this.#listeners.splice(this.#listeners.indexOf(listener), 1);
          resolve(message.params);
        }
      };
      this.#listeners.push(listener);
    });
  }

  // A new tab at the URL, with its session's send and evaluate.
  async page(url, { width = 1280, height = 900 } = {}) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const send = (method, params) => this.send(method, params, sessionId);
    await send('Page.enable');
    await send('Runtime.enable');
    await send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
    const loaded = this.event('Page.loadEventFired', sessionId);
    await send('Page.navigate', { url });
    await loaded;
    // The value of an expression (awaited), or the exception it threw.
    const evaluate = async (expression) => {
      const { result, exceptionDetails } = await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
      if (exceptionDetails) throw new Error(exceptionDetails.exception?.description ?? exceptionDetails.text);
      return result.value;
    };
    const waitFor = async (expression, ms = 20000) => {
      const until = Date.now() + ms;
      for (;;) {
        if (await evaluate(expression)) return;
        if (Date.now() > until) throw new Error(`timed out waiting for ${expression}`);
        await new Promise((r) => setTimeout(r, 50));
      }
    };
    // A click of the mouse at the middle of the element the selector finds.
    const click = async (selector) => {
      const [x, y] = await evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()`);
      for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased'])
        await send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: type === 'mouseMoved' ? 0 : 1 });
    };
    return { send, evaluate, waitFor, click, sessionId };
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]);
    } catch {
      // gone already
    }
    const stopped = await Promise.race([this.exited, new Promise((r) => setTimeout(() => r('running'), 5000))]);
    if (stopped === 'running') this.#process.kill('SIGKILL');
    rmSync(this.#profile, { recursive: true, force: true });
  }
}
