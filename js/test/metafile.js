// A small metafile writer for the tests: records of 16-bit words behind the 18-byte header, which
// counts the words, the largest record and the objects.
export function metafile(records, objects = 8) {
  const body = records.flatMap(([fn, ...params]) => [(3 + params.length) & 0xffff, (3 + params.length) >>> 16, fn, ...params]);
  body.push(3, 0, 0); // META_EOF
  const largest = Math.max(3, ...records.map((r) => 2 + r.length));
  const words = [1, 9, 0x0300, 0, 0, objects, largest & 0xffff, largest >>> 16, 0, ...body];
  words[3] = words.length & 0xffff;
  words[4] = words.length >>> 16;
  return new Uint8Array(new Uint16Array(words.map((w) => w & 0xffff)).buffer);
}

// The words of a COLORREF, red first.
export const color = (r, g, b) => [r | (g << 8), b];

// Bytes as the record's 16-bit words, a zero byte after an odd count.
export function wordsOf(bytes) {
  const even = new Uint8Array(bytes.length + (bytes.length & 1));
  even.set(bytes);
  return Array.from(new Uint16Array(even.buffer));
}

export const META = {
  STRETCHDIB: 0x0f43,
  DIBCREATEPATTERNBRUSH: 0x0142,
  CREATEREGION: 0x06ff,
  PAINTREGION: 0x012b,
  INVERTREGION: 0x012a,
  FILLREGION: 0x0228,
  SETWINDOWORG: 0x020b,
  SETWINDOWEXT: 0x020c,
  SETROP2: 0x0104,
  CREATEPENINDIRECT: 0x02fa,
  CREATEBRUSHINDIRECT: 0x02fc,
  SELECTOBJECT: 0x012d,
  DELETEOBJECT: 0x01f0,
  RECTANGLE: 0x041b,
};
