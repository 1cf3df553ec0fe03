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

export const META = {
  SETWINDOWORG: 0x020b,
  SETWINDOWEXT: 0x020c,
  SETROP2: 0x0104,
  CREATEPENINDIRECT: 0x02fa,
  CREATEBRUSHINDIRECT: 0x02fc,
  SELECTOBJECT: 0x012d,
  DELETEOBJECT: 0x01f0,
  RECTANGLE: 0x041b,
};
