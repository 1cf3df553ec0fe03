// The frame of a picture that has none of its own, as the converter finds it: a bare metafile
// that sets no window extent before its first drawing record is framed by the box of what it
// draws (shapes by their geometry, ellipses and arcs by the whole ellipse, lines by half the
// widest pen, text by an estimated box of 0.6 font heights a byte along and one across).

import { Page, pictureSize } from './page.js';

// The records that draw; a META_SETWINDOWEXT in front of all of them frames the picture.
const DRAWING_RECORDS = new Set([
  0x012a, 0x012b, 0x0213, 0x0228, 0x0324, 0x0325, 0x0418, 0x0419, 0x041b, 0x041f, 0x0429, 0x0521, 0x0538, 0x0548,
  0x061c, 0x061d, 0x062f, 0x0817, 0x081a, 0x0830, 0x0922, 0x0940, 0x0a32, 0x0b23, 0x0b41, 0x0d33, 0x0f43,
]);
const SET_WINDOW_EXT = 0x020c;

// Whether a bare metafile's records set a window extent before the first that draws, walking
// them by their size fields (an escaped header carries three more size bytes, and is a byte
// longer).
export function unframed(bytes, container) {
  if (container !== 'bare' || bytes.length < 18) return false;
  const le32 = (at) => (bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24)) >>> 0;
  let at = (bytes[2] | (bytes[3] << 8)) * 2;
  for (;;) {
    if (bytes.length - at < 6) return true;
    let size = le32(at) * 2;
    let fn = bytes[at + 4] | (bytes[at + 5] << 8);
    if (bytes[at] === 0x5c && bytes[at + 1] === 0x6e) {
      if (bytes.length - at < 7) return true;
      size = (0x0a | (bytes[at + 2] << 8) | (bytes[at + 3] << 16) | (bytes[at + 4] << 24)) * 2 + 1;
      fn = bytes[at + 5] | (bytes[at + 6] << 8);
    }
    if (fn === SET_WINDOW_EXT) return false;
    if (fn === 0 || size < 6 || DRAWING_RECORDS.has(fn)) return true;
    at += size;
  }
}

function ellipseBox(extent, e) {
  const dx = Math.abs(e.ax) + Math.abs(e.bx);
  const dy = Math.abs(e.ay) + Math.abs(e.by);
  extent.add(e.cx - dx, e.cy - dy);
  extent.add(e.cx + dx, e.cy + dy);
}

// A backend that draws nothing and measures what would be drawn.
class ExtentFinder {
  left = Infinity;
  right = -Infinity;
  bottom = Infinity;
  top = -Infinity;
  lineWidth = 0;
  add(x, y) {
    this.left = Math.min(this.left, x);
    this.right = Math.max(this.right, x);
    this.bottom = Math.min(this.bottom, y);
    this.top = Math.max(this.top, y);
  }
  figure(f) {
    switch (f.kind) {
      case 'box':
        this.add(f.box.left, f.box.bottom);
        this.add(f.box.right, f.box.top);
        break;
      case 'points':
        for (const [x, y] of f.points ?? []) this.add(x, y);
        break;
      case 'region':
        this.add(f.bounds[0], f.bounds[1]);
        this.add(f.bounds[2], f.bounds[3]);
        break;
      default:
        ellipseBox(this, f.ellipse);
    }
  }
  fill(f) {
    this.figure(f);
  }
  stroke(f, pen) {
    this.figure(f);
    this.lineWidth = Math.max(this.lineWidth, pen.width);
  }
  fillAndStroke(f, paint, pen) {
    this.stroke(f, pen);
  }
  image(placed) {
    this.add(placed.left, placed.top);
    this.add(placed.left + placed.width, placed.top - placed.height);
  }
  text(run) {
    const height = Math.abs(run.fontHeight);
    const along = Math.max(1, run.storedBytes) * 0.6 * height;
    const across = run.angle ? Math.max(along, height) : height;
    this.add(run.x - along, run.y - across);
    this.add(run.x + along, run.y + across);
  }
  pushClip() {}
  popClip() {}
}

// The picture's size and frame: by its objects when it has no frame of its own (the picture is
// rewound after measuring), else by its header.
export function frameOf(picture) {
  if (!picture.info.unframed) return pictureSize(picture.info);
  const finder = new ExtentFinder();
  const page = new Page(finder, { pixel: 0, bitmapBytes: 0 });
  for (const object of picture) page.draw(object);
  page.finish();
  picture.rewind();
  const half = finder.lineWidth / 2;
  const box = { left: finder.left - half, right: finder.right + half, bottom: finder.bottom - half, top: finder.top + half };
  const limit = 2 ** 30;
  if (!(box.right - box.left >= 1 && box.top - box.bottom >= 1) || ![box.left, box.right, box.bottom, box.top].every((v) => Math.abs(v) < limit))
    return pictureSize(picture.info);
  return pictureSize(picture.info, {
    left: Math.floor(box.left),
    right: Math.ceil(box.right),
    bottom: Math.floor(box.bottom),
    top: Math.ceil(box.top),
  });
}
