// The `wmf` package drawing one file in a worker of its own, so that a file it never finishes
// can be stopped: given the bytes, answers with the time draw_canvas took or what it threw.
/* global WMF, importScripts */
importScripts('/peer/wmf.js');
onmessage = ({ data: bytes }) => {
  const started = performance.now();
  try {
    const [w, h] = WMF.image_size(bytes);
    // Its own size where it finds one (draw_canvas sets it from the window again), else 1 x 1.
    const side = (v) => (Number.isFinite(v) ? Math.max(1, Math.min(8192, Math.round(v))) : 1);
    const canvas = new OffscreenCanvas(side(w), side(h));
    WMF.draw_canvas(bytes, canvas);
    const ms = performance.now() - started;
    canvas.convertToBlob().then((png) => postMessage({ ms, png }));
  } catch (error) {
    postMessage({ error: String(error?.message ?? error), ms: performance.now() - started });
  }
};
