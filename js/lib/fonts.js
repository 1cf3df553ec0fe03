// Which fonts stand for a metafile's face (those of the same metrics or the same look, then a
// generic family from its family and pitch codes), and the face metrics text is placed by where
// the runtime cannot measure: ascent, descent and average width in ems, for the stand-ins.

const STAND_INS = new Map(
  Object.entries({
    'times': 'Liberation Serif',
    'times new roman': 'Liberation Serif',
    'times roman': 'Liberation Serif',
    'tms rmn': 'Liberation Serif',
    'ms serif': 'Liberation Serif',
    'arial': 'Liberation Sans',
    'helvetica': 'Liberation Sans',
    'helv': 'Liberation Sans',
    'swiss': 'Liberation Sans',
    'ms sans serif': 'Liberation Sans',
    'microsoft sans serif': 'Liberation Sans',
    'arial narrow': 'Liberation Sans Narrow,Liberation Sans',
    'courier': 'Liberation Mono',
    'courier new': 'Liberation Mono',
    'calibri': 'Carlito,Liberation Sans',
    'cambria': 'Caladea,Liberation Serif',
    'verdana': 'DejaVu Sans',
    'tahoma': 'DejaVu Sans',
    'symbol': 'Liberation Serif,OpenSymbol,DejaVu Serif',
    'wingdings': 'Symbola,OpenSymbol,DejaVu Sans',
  }),
);

export function genericFamily(desc) {
  if (desc.pitch === 1) return 'monospace';
  return { 1: 'serif', 3: 'monospace', 4: 'cursive', 5: 'fantasy' }[desc.family] ?? 'sans-serif';
}

// The face (its bytes as windows-1252 text), its stand-ins, and a generic family, best first.
export function fontFamilies(desc) {
  const face = new TextDecoder('windows-1252').decode(Uint8Array.from(desc.faceName, (c) => c.charCodeAt(0))).trim();
  const families = face ? [face] : [];
  const standIns = STAND_INS.get(face.toLowerCase());
  if (standIns) families.push(...standIns.split(','));
  families.push(genericFamily(desc));
  return families;
}

// A CSS font-family list: every family quoted but the generic one at the end.
export function cssFamilies(desc) {
  const families = fontFamilies(desc);
  return families.map((f, i) => (i + 1 === families.length ? f : `'${f.replace(/['\\]/g, '\\$&')}'`)).join(', ');
}

// Ascent, descent and average character width in ems of the stand-ins (Liberation's, which are
// the metrics of the core faces), by the generic family.
const METRICS = {
  'sans-serif': { ascent: 0.905, descent: 0.212, average: 0.441 },
  serif: { ascent: 0.891, descent: 0.216, average: 0.401 },
  monospace: { ascent: 0.833, descent: 0.300, average: 0.6 },
};

export function faceMetrics(desc) {
  const families = fontFamilies(desc).map((f) => f.toLowerCase());
  if (families.some((f) => f.includes('mono'))) return METRICS.monospace;
  if (families.some((f) => f.includes('serif') && !f.includes('sans'))) return METRICS.serif;
  return METRICS['sans-serif'];
}
