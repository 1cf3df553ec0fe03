// The viewer page's behaviour: a file opened or dropped is read by the module, drawn on the
// canvas at its physical size times the zoom, and listed object by object; the picture saves as
// PNG (the canvas) or SVG (the SVG string).
import { open, drawCanvas, pictureFrame, ready, textOf, toSVG } from './lib/index.js';

const $ = (id) => document.getElementById(id);
const canvas = $('picture');
const zoom = $('zoom');
// The list shows the first objects; a large picture has hundreds of thousands.
const LISTED = 2000;

let picture = null;
let name = 'picture';

function status(text) {
  $('status').textContent = text;
}

// One line for an object: its type and its fields, without the long lists; a run's text as
// its character set reads it.
function describe(object) {
  const shown = object.type === 'GO_TEXT' ? { ...object, text: textOf(object.text, object.textCharset, 0, '') } : object;
  const fields = Object.entries(shown)
    .filter(([key]) => key !== 'type')
    .map(([key, value]) => `${key}=${Array.isArray(value) ? `[${value.length}]` : typeof value === 'object' && value ? '{…}' : JSON.stringify(value)}`);
  return `${object.type} ${fields.join(' ')}`;
}

function listObjects() {
  const list = $('objects');
  list.replaceChildren();
  picture.rewind();
  let n = 0;
  for (const object of picture) {
    if (n < LISTED) {
      const item = document.createElement('li');
      item.textContent = describe(object);
      list.append(item);
    }
    ++n;
  }
  if (n > LISTED) {
    const more = document.createElement('li');
    more.className = 'more';
    more.textContent = `… ${n - LISTED} more`;
    list.append(more);
  }
  $('count').textContent = `(${n})`;
  return n;
}

function draw() {
  if (!picture) return;
  const frame = pictureFrame(picture);
  const scale = Number(zoom.value);
  const ratio = window.devicePixelRatio || 1;
  canvas.width = Math.max(1, Math.round(frame.pixelsWide * scale * ratio));
  canvas.height = Math.max(1, Math.round(frame.pixelsHigh * scale * ratio));
  canvas.style.width = `${canvas.width / ratio}px`;
  canvas.style.height = `${canvas.height / ratio}px`;
  const started = performance.now();
  drawCanvas(canvas.getContext('2d'), picture);
  canvas.dataset.drawn = String(Number(canvas.dataset.drawn ?? 0) + 1);
  return performance.now() - started;
}

async function show(file) {
  status(`Reading ${file.name}…`);
  try {
    const next = await open(file);
    picture?.close();
    picture = next;
    name = file.name.replace(/\.[^.]*$/, '') || 'picture';
    const n = listObjects();
    const ms = draw();
    const { width, height, widthInches, heightInches } = picture.info;
    status(`${file.name}: ${width} × ${height} units, ${widthInches.toFixed(2)} × ${heightInches.toFixed(2)} in, ${n} objects, drawn in ${ms.toFixed(0)} ms`);
    $('save-png').disabled = $('save-svg').disabled = false;
  } catch (error) {
    status(`${file.name}: ${error.message}`);
  }
}

function save(blob, extension) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = `${name}.${extension}`;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

function zoomBy(step) {
  const options = [...zoom.options];
  const at = Math.min(options.length - 1, Math.max(0, zoom.selectedIndex + step));
  zoom.selectedIndex = at;
  draw();
}

$('file').addEventListener('change', (event) => {
  const [file] = event.target.files;
  if (file) show(file);
});
zoom.addEventListener('change', draw);
$('zoom-in').addEventListener('click', () => zoomBy(1));
$('zoom-out').addEventListener('click', () => zoomBy(-1));
$('save-png').addEventListener('click', () => canvas.toBlob((blob) => save(blob, 'png'), 'image/png'));
$('save-svg').addEventListener('click', () => save(new Blob([toSVG(picture)], { type: 'image/svg+xml' }), 'svg'));

const stage = $('stage');
stage.addEventListener('dragover', (event) => {
  event.preventDefault();
  stage.classList.add('dropping');
});
stage.addEventListener('dragleave', () => stage.classList.remove('dropping'));
stage.addEventListener('drop', (event) => {
  event.preventDefault();
  stage.classList.remove('dropping');
  const [file] = event.dataTransfer.files;
  if (file) show(file);
});

await ready();
document.body.dataset.ready = 'true';
