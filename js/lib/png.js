// A PNG encoder for the bitmaps an SVG embeds: RGBA rows, no filter, in zlib's stored blocks by
// default (the same everywhere, without a compressor), or through a deflate function the caller
// gives (Node's zlib.deflateSync, say).

const CRC_TABLE = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});

function crc32(bytes, crc = 0xffffffff) {
  for (let i = 0; i < bytes.length; ++i) crc = CRC_TABLE[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
  return crc;
}

// zlib's framing around stored (uncompressed) blocks of at most 65535 bytes.
function storedZlib(data) {
  const blocks = Math.max(1, Math.ceil(data.length / 65535));
  const out = new Uint8Array(2 + blocks * 5 + data.length + 4);
  out[0] = 0x78;
  out[1] = 0x01;
  let at = 2;
  for (let b = 0; b < blocks; ++b) {
    const chunk = data.subarray(b * 65535, Math.min(data.length, (b + 1) * 65535));
    out[at++] = b + 1 === blocks ? 1 : 0;
    out[at++] = chunk.length & 0xff;
    out[at++] = chunk.length >> 8;
    out[at++] = ~chunk.length & 0xff;
    out[at++] = (~chunk.length >> 8) & 0xff;
    out.set(chunk, at);
    at += chunk.length;
  }
  let a = 1;
  let s = 0;
  for (let i = 0; i < data.length; ++i) {
    a = (a + data[i]) % 65521;
    s = (s + a) % 65521;
  }
  new DataView(out.buffer).setUint32(at, ((s << 16) | a) >>> 0);
  return out;
}

export function encodePng(width, height, rgba, deflate = null) {
  const raw = new Uint8Array((width * 4 + 1) * height);
  for (let y = 0; y < height; ++y) raw.set(rgba.subarray(y * width * 4, (y + 1) * width * 4), y * (width * 4 + 1) + 1);
  const compressed = deflate ? new Uint8Array(deflate(raw)) : storedZlib(raw);
  const chunks = [];
  const chunk = (type, data) => {
    const head = new Uint8Array(8 + data.length + 4);
    const view = new DataView(head.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; ++i) head[4 + i] = type.charCodeAt(i);
    head.set(data, 8);
    view.setUint32(8 + data.length, (crc32(head.subarray(4, 8 + data.length)) ^ 0xffffffff) >>> 0);
    chunks.push(head);
  };
  const header = new Uint8Array(13);
  const hv = new DataView(header.buffer);
  hv.setUint32(0, width);
  hv.setUint32(4, height);
  header.set([8, 6, 0, 0, 0], 8);
  chunk('IHDR', header);
  chunk('IDAT', compressed);
  chunk('IEND', new Uint8Array(0));
  const signature = [137, 80, 78, 71, 13, 10, 26, 10];
  const out = new Uint8Array(8 + chunks.reduce((n, c) => n + c.length, 0));
  out.set(signature);
  let at = 8;
  for (const c of chunks) {
    out.set(c, at);
    at += c.length;
  }
  return out;
}

export function base64(bytes) {
  if (typeof Buffer !== 'undefined') return Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length).toString('base64');
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text);
}
