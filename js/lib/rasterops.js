// Raster operations as truth tables, bit by bit of each colour channel: bit 4P + 2S + D is the
// result for a bit P of the pattern (the pen or the brush), S of the source (an image) and D of
// the page, as GDI codes its ternary operations. With how each is drawn where only a blend of a
// colour can be (SVG), and which a canvas draws exactly with a composite operation.

export const PAT_COPY = 0xf0;
export const SRC_COPY = 0xcc;
export const DST_INVERT = 0x55;

// The binary modes of the host's codes over the pen P and the page D (bit 2P + D): copy, not
// copy, merge, merge not pen, mask, mask not pen, xor, not xor. Any other code copies.
const BINARY_OF_MIX = [0xc, 0x3, 0xe, 0xb, 0x8, 0x2, 0x6, 0x9];

function ternaryOfBinary(binary) {
  let op = 0;
  for (let i = 0; i < 8; ++i) if ((binary >> (((i >> 2) * 2) + (i & 1))) & 1) op |= 1 << i;
  return op;
}

export function rasterOpOfMix(hostRasterOp) {
  return hostRasterOp < BINARY_OF_MIX.length ? ternaryOfBinary(BINARY_OF_MIX[hostRasterOp]) : PAT_COPY;
}

export function rasterOpOfBlit(code) {
  return (code >>> 16) & 0xff;
}

function readsOperand(op, operand) {
  for (let i = 0; i < 8; ++i) if (!(i & operand) && ((op >> i) & 1) !== ((op >> (i | operand)) & 1)) return true;
  return false;
}

export const readsPattern = (op) => readsOperand(op, 4);
export const readsSource = (op) => readsOperand(op, 2);
export const readsDestination = (op) => readsOperand(op, 1);

// One channel of the result.
export function applyRasterOp(op, pattern, source, destination) {
  let result = 0;
  for (let i = 0; i < 8; ++i)
    if ((op >> i) & 1) result |= (i & 4 ? pattern : ~pattern) & (i & 2 ? source : ~source) & (i & 1 ? destination : ~destination);
  return result & 0xff;
}

// How a format that cannot combine with the page's pixels draws an operation: a blend of a
// colour, inverted first for some; anything else as a copy.
const BLENDS = new Map([
  [0x0f, { blend: 'normal', inverted: true }],
  [0xfa, { blend: 'lighten', inverted: false }],
  [0xa0, { blend: 'darken', inverted: false }],
  [0x5a, { blend: 'difference', inverted: false }],
  [0xa5, { blend: 'difference', inverted: true }],
  [DST_INVERT, { blend: 'difference', inverted: false, white: true }],
  [0x66, { blend: 'difference', inverted: false }],
  [0x88, { blend: 'darken', inverted: false }],
  [0xee, { blend: 'lighten', inverted: false }],
]);

export function rasterMixOf(op) {
  return BLENDS.get(op) ?? { blend: 'normal', inverted: false };
}

export function mixedColor(color, mix) {
  if (mix.white) return [255, 255, 255];
  return mix.inverted ? color.map((c) => 255 - c) : color;
}

// The operations a canvas draws exactly by a composite operation with a colour of its own:
// copies (of the colour or its inverse), the page inverted, and the two that ignore every
// operand. The others go through the page's pixels.
export function exactComposite(op) {
  switch (op) {
    case PAT_COPY:
    case SRC_COPY:
      return { composite: 'source-over', color: (c) => c };
    case 0x0f:
    case 0x33:
      return { composite: 'source-over', color: (c) => c.map((v) => 255 - v) };
    case DST_INVERT:
      return { composite: 'difference', color: () => [255, 255, 255] };
    case 0x00:
      return { composite: 'source-over', color: () => [0, 0, 0] };
    case 0xff:
      return { composite: 'source-over', color: () => [255, 255, 255] };
    default:
      return null;
  }
}
