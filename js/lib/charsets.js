// A run's stored bytes as text: through the code page its character-set code names (by
// TextDecoder), or through the glyph table of a symbol font (Symbol, Wingdings), as the converter
// turns them.

// The code page behind a host character-set code; windows-1252 for the codes that name none.
const CODE_PAGES = {
  1: 'shift_jis',
  2: 'gbk',
  3: 'big5',
  4: 'euc-kr',
  5: 'windows-1250',
  6: 'windows-1251',
  8: 'windows-1253',
  9: 'windows-1254',
  10: 'windows-1255',
  11: 'windows-1256',
  12: 'windows-1257',
  41: 'windows-874',
};

export function codePageOf(textCharset) {
  return CODE_PAGES[textCharset] ?? 'windows-1252';
}

// The Symbol font: Greek letters on the Latin ones, mathematical signs above 0xA0, and the pieces
// of tall brackets, braces and integrals; other bytes are the ASCII characters they look like.
const SYMBOL = new Map(
  Object.entries({
    0x22: '∀', 0x24: '∃', 0x27: '∋', 0x2a: '∗', 0x2d: '−', 0x40: '≅', 0x41: 'Α', 0x42: 'Β',
    0x43: 'Χ', 0x44: 'Δ', 0x45: 'Ε', 0x46: 'Φ', 0x47: 'Γ', 0x48: 'Η', 0x49: 'Ι', 0x4a: 'ϑ',
    0x4b: 'Κ', 0x4c: 'Λ', 0x4d: 'Μ', 0x4e: 'Ν', 0x4f: 'Ο', 0x50: 'Π', 0x51: 'Θ', 0x52: 'Ρ',
    0x53: 'Σ', 0x54: 'Τ', 0x55: 'Υ', 0x56: 'ς', 0x57: 'Ω', 0x58: 'Ξ', 0x59: 'Ψ', 0x5a: 'Ζ',
    0x5c: '∴', 0x5e: '⊥', 0x60: '‾', 0x61: 'α', 0x62: 'β', 0x63: 'χ', 0x64: 'δ', 0x65: 'ε',
    0x66: 'φ', 0x67: 'γ', 0x68: 'η', 0x69: 'ι', 0x6a: 'ϕ', 0x6b: 'κ', 0x6c: 'λ', 0x6d: 'μ',
    0x6e: 'ν', 0x6f: 'ο', 0x70: 'π', 0x71: 'θ', 0x72: 'ρ', 0x73: 'σ', 0x74: 'τ', 0x75: 'υ',
    0x76: 'ϖ', 0x77: 'ω', 0x78: 'ξ', 0x79: 'ψ', 0x7a: 'ζ', 0x7e: '∼', 0xa0: '€', 0xa1: 'ϒ',
    0xa2: '′', 0xa3: '≤', 0xa4: '⁄', 0xa5: '∞', 0xa6: 'ƒ', 0xa7: '♣', 0xa8: '♦', 0xa9: '♥',
    0xaa: '♠', 0xab: '↔', 0xac: '←', 0xad: '↑', 0xae: '→', 0xaf: '↓', 0xb0: '°', 0xb1: '±',
    0xb2: '″', 0xb3: '≥', 0xb4: '×', 0xb5: '∝', 0xb6: '∂', 0xb7: '•', 0xb8: '÷', 0xb9: '≠',
    0xba: '≡', 0xbb: '≈', 0xbc: '…', 0xbd: '⏐', 0xbe: '⎯', 0xbf: '↵', 0xc0: 'ℵ', 0xc1: 'ℑ',
    0xc2: 'ℜ', 0xc3: '℘', 0xc4: '⊗', 0xc5: '⊕', 0xc6: '∅', 0xc7: '∩', 0xc8: '∪', 0xc9: '⊃',
    0xca: '⊇', 0xcb: '⊄', 0xcc: '⊂', 0xcd: '⊆', 0xce: '∈', 0xcf: '∉', 0xd0: '∠', 0xd1: '∇',
    0xd2: '®', 0xd3: '©', 0xd4: '™', 0xd5: '∏', 0xd6: '√', 0xd7: '⋅', 0xd8: '¬', 0xd9: '∧',
    0xda: '∨', 0xdb: '⇔', 0xdc: '⇐', 0xdd: '⇑', 0xde: '⇒', 0xdf: '⇓', 0xe0: '◊', 0xe1: '〈',
    0xe2: '®', 0xe3: '©', 0xe4: '™', 0xe5: '∑', 0xe6: '⎛', 0xe7: '⎜', 0xe8: '⎝', 0xe9: '⎡',
    0xea: '⎢', 0xeb: '⎣', 0xec: '⎧', 0xed: '⎨', 0xee: '⎩', 0xef: '⎪', 0xf0: ' ', 0xf1: '〉',
    0xf2: '∫', 0xf3: '⌠', 0xf4: '⎮', 0xf5: '⌡', 0xf6: '⎞', 0xf7: '⎟', 0xf8: '⎠', 0xf9: '⎤',
    0xfa: '⎥', 0xfb: '⎦', 0xfc: '⎫', 0xfd: '⎬', 0xfe: '⎭',
  }).map(([byte, c]) => [Number(byte), c]),
);

// The Wingdings glyphs met most often; other bytes fall back to the Latin letters they are.
const WINGDINGS = new Map(
  Object.entries({
    0x21: '✏', 0x22: '✂', 0x23: '✁', 0x28: '☎', 0x29: '✆', 0x2a: '✉', 0x36: '⌛', 0x37: '⌨',
    0x3e: '✇', 0x3f: '✍', 0x41: '✌', 0x45: '☜', 0x46: '☞', 0x47: '☝', 0x48: '☟', 0x4a: '☺',
    0x4c: '☹', 0x4e: '☠', 0x4f: '⚐', 0x51: '✈', 0x52: '☼', 0x54: '❄', 0x58: '✠', 0x59: '✡',
    0x5a: '☪', 0x5b: '☯', 0x5d: '☸', 0x5e: '♈', 0x5f: '♉', 0x60: '♊', 0x61: '♋', 0x62: '♌',
    0x63: '♍', 0x64: '♎', 0x65: '♏', 0x66: '♐', 0x67: '♑', 0x68: '♒', 0x69: '♓', 0x6c: '●',
    0x6d: '❍', 0x6e: '■', 0x6f: '□', 0x71: '❑', 0x72: '❒', 0x74: '⧫', 0x75: '◆', 0x76: '❖',
    0x7a: '⌘', 0x7b: '❀', 0x7c: '✿', 0x7d: '❝', 0x7e: '❞', 0x80: '⓪', 0x81: '①', 0x82: '②',
    0x83: '③', 0x84: '④', 0x85: '⑤', 0x86: '⑥', 0x87: '⑦', 0x88: '⑧', 0x89: '⑨', 0x8a: '⑩',
    0x8b: '⓿', 0x8c: '❶', 0x8d: '❷', 0x8e: '❸', 0x8f: '❹', 0x90: '❺', 0x91: '❻', 0x92: '❼',
    0x93: '❽', 0x94: '❾', 0x95: '❿', 0x9f: '•', 0xa1: '○', 0xa4: '◉', 0xa7: '▪', 0xa8: '◻',
    0xab: '★', 0xe8: '➔', 0xef: '⇦', 0xf0: '⇨', 0xf1: '⇧', 0xf2: '⇩', 0xfb: '✗', 0xfc: '✔',
    0xfd: '☒', 0xfe: '☑',
  }).map(([byte, c]) => [Number(byte), c]),
);

// A font named Symbol has its own glyphs whatever character set it claims; Wingdings only with
// the symbol set (3).
function glyphTable(fontCharset, faceName) {
  const face = (faceName ?? '').toLowerCase();
  if (face === 'symbol') return SYMBOL;
  if (face === 'wingdings' && fontCharset === 3) return WINGDINGS;
  return null;
}

const decoders = new Map();
function decoder(label) {
  if (!decoders.has(label)) {
    let made = null;
    try {
      made = new TextDecoder(label, { fatal: true });
    } catch {
      made = null; // a runtime without that code page
    }
    decoders.set(label, made);
  }
  return decoders.get(label);
}

// The bytes (a string of one character a byte) as text: through a glyph table, else the code
// page of textCharset, else windows-1252, which takes every byte.
export function textOf(bytes, textCharset, fontCharset, faceName) {
  const table = glyphTable(fontCharset, faceName);
  if (table) return Array.from(bytes, (c) => table.get(c.charCodeAt(0)) ?? c).join('');
  const raw = Uint8Array.from(bytes, (c) => c.charCodeAt(0));
  for (const label of [codePageOf(textCharset), 'windows-1252']) {
    const d = decoder(label);
    if (!d) continue;
    try {
      return d.decode(raw);
    } catch {
      // not a valid string in that code page: the next
    }
  }
  return bytes;
}

// Whether byte starts a two-byte character of the double-byte code page of the character set.
function leadByte(textCharset, byte) {
  switch (textCharset) {
    case 1:
      return (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc);
    case 2:
    case 3:
    case 4:
      return byte >= 0x81 && byte <= 0xfe;
    default:
      return false;
  }
}

// One advance a character from one a byte: a two-byte character takes the sum of its bytes'.
export function characterAdvances(bytes, advances, textCharset, fontCharset, faceName) {
  const tabled = glyphTable(fontCharset, faceName) !== null;
  const sums = [];
  for (let i = 0; i < bytes.length; ++i) {
    let sum = advances[i];
    if (!tabled && leadByte(textCharset, bytes.charCodeAt(i)) && i + 1 < bytes.length) sum += advances[++i];
    sums.push(sum);
  }
  return sums;
}
