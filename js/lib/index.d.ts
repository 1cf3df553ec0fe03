// The package's types: a picture opened in the WebAssembly module, its objects with the field
// names of the converter's JSON dump, and the drawing functions.

/** Where wmfsrc.wasm is (a URL or path), its bytes, or the compiled module. */
export type WasmSource = string | URL | ArrayBuffer | ArrayBufferView | WebAssembly.Module;

export interface OpenOptions {
  /** Stop at the first record the reader cannot handle, instead of calling on past it. */
  strict?: boolean;
  /** Count every block the module makes for the picture; close() then throws on a leak. */
  tracking?: boolean;
  /** false: the records' facts beyond the objects (raster operations, alpha, advances, stored font heights), which drawing uses, are not gathered; reading is faster. Default true. */
  facts?: boolean;
  /** The services' point mapping done in JavaScript instead of the module, for measuring what a service costs there. */
  transformInJs?: boolean;
  /** Where the module is, when not beside this file. */
  wasm?: WasmSource;
}

export interface PictureInfo {
  container: 'bare' | 'placeable' | 'eps' | 'eps-placeable';
  /** The metafile header's version, 0x0300 for most files. */
  version: number;
  /** The size in device units. */
  width: number;
  height: number;
  /** The size in inches. */
  widthInches: number;
  heightInches: number;
  /** A bare metafile that sets no window extent before drawing: framed by what it draws. */
  unframed: boolean;
}

/** How the last pass over the objects went. */
export interface PullResult {
  objects: number;
  failures: number;
  objectsBeforeFailure: number;
  ended: boolean;
  endedAtFailure: boolean;
}

/** A colour as "#rrggbb". */
export type Color = string;
export type Point = [number, number];

/** What the records say beyond the objects, where the reader's observer told it. */
export interface RecordFacts {
  blit?: {
    rasterOp: number;
    brushStyle: number;
    brushColor: [number, number, number];
    backColor: [number, number, number];
    backOpaque: number;
    patternIndex: number;
  };
  fourthBytes?: Uint8Array;
  advances?: { advances: Int16Array; stepX: number; stepY: number };
  storedHeight?: number;
}

interface Base {
  /** Not enumerable. */
  readonly facts?: RecordFacts;
}

interface Rows {
  /** The next row (rowBytes bytes), or null once none is delivered; an image's rows only until the next object. Not enumerable. */
  readonly readRow: () => Uint8Array | null;
  readonly rows: () => Generator<Uint8Array>;
}

export interface ImageFields {
  width: number;
  height: number;
  bitsPerPixel: number;
  rowBytes: number;
  topDown: number;
  colorModel: number;
  colorTable: Color[] | null;
}

export interface LogFont {
  lfHeight: number; lfWidth: number; lfEscapement: number; lfOrientation: number; lfWeight: number;
  lfItalic: number; lfUnderline: number; lfStrikeOut: number; lfCharSet: number; lfOutPrecision: number;
  lfClipPrecision: number; lfQuality: number; lfPitchAndFamily: number;
  /** Bytes as stored, one character a byte. */
  lfFaceName: string;
}

export interface FontDesc {
  /** Bytes as stored, one character a byte. */
  faceName: string;
  bold: number; italic: number; underline: number; strikeOut: number;
  family: number; pitch: number; charset: number; hasLogFont: number;
  logFont: LogFont;
}

export type GraphicObject = Base &
  (
    | { type: 'GO_END' }
    | { type: 'GO_POLYLINE' | 'GO_POLYGON'; points: Point[] | null }
    | { type: 'GO_RECT'; x1: number; y1: number; x2: number; y2: number }
    | { type: 'GO_ROUNDRECT'; x1: number; y1: number; x2: number; y2: number; cornerWidth: number; cornerHeight: number }
    | { type: 'GO_CIRCLE'; cx: number; cy: number; radius: number }
    | { type: 'GO_ELLIPSE'; cx: number; cy: number; xAxisX: number; xAxisY: number; yAxisX: number; yAxisY: number }
    | { type: 'GO_CIRCLE_ARC'; cx: number; cy: number; startX: number; startY: number; endX: number; endY: number; radius: number }
    | { type: 'GO_ELLIPSE_ARC'; cx: number; cy: number; xAxisX: number; xAxisY: number; yAxisX: number; yAxisY: number; startX: number; startY: number; endX: number; endY: number }
    | { type: 'GO_CIRCLE_PIE'; closure: number; cx: number; cy: number; startX: number; startY: number; endX: number; endY: number; radius: number }
    | { type: 'GO_ELLIPSE_PIE'; closure: number; cx: number; cy: number; xAxisX: number; xAxisY: number; yAxisX: number; yAxisY: number; startX: number; startY: number; endX: number; endY: number }
    | { type: 'GO_REGION'; boundLeft: number; boundTop: number; boundRight: number; boundBottom: number; regionOp: number; regionHeader: string; scans: { top: number; bottom: number; spans: [number, number][] }[] }
    | { type: 'GO_TEXT'; textKind: number; x1: number; y1: number; x2: number; y2: number; /** bytes as stored, one character a byte; textOf() decodes them */ text: string; textCharset: number }
    | { type: 'GO_TEXT_CLIP'; clipKind: number; clipBytes: number; clipPoints: [Point, Point] | null }
    | ({ type: 'GO_IMAGE'; corner1X: number; corner1Y: number; corner2X: number; corner2Y: number; corner3X: number; corner3Y: number } & ImageFields & Rows)
    | ({ type: 'GO_PATTERN'; patternKind: number; patternIndex: number } & ImageFields & Rows)
    | { type: 'GO_CLIP'; clipMode: number; clipShape: { x1: number; y1: number; x2: number; y2: number } | null }
    | { type: 'GO_PEN'; lineStyle: number; lineWidth: number; lineColor: Color; rasterOp: number }
    | { type: 'GO_FILL'; lineStyle: number; lineWidth: number; lineColor: Color; lineVisible: number; fillStyle: number; fillColor: Color; backColor: Color; backOpaque: number; patternIndex: number; rasterOp: number }
    | { type: 'GO_FONT'; textColor: Color; height: number; width: number; hAlign: number; vAlign: number; angle: number; fontDesc: FontDesc | null }
  );

export class Picture implements Iterable<GraphicObject> {
  readonly info: PictureInfo;
  readonly result: PullResult;
  /** The next object, or null when the reader failed on this call (a further call reads on). */
  next(): GraphicObject | null;
  /** Every object in order, past failed records (unless strict), ending with GO_END when reached. */
  objects(): Generator<GraphicObject>;
  [Symbol.iterator](): Generator<GraphicObject>;
  /** Restarts the picture. */
  rewind(): void;
  /** Blocks live in the module for this picture (counted with tracking only). */
  liveBlocks(): number;
  /** Releases every block the module made for the picture. */
  close(): void;
}

/** Loads and compiles the module once. */
export function ready(wasm?: WasmSource): Promise<unknown>;
/** Opens a picture from its bytes: bare, placeable, a DOS EPS file's metafile, or a gzip-compressed one (.wmz), inflated first. */
export function open(input: Uint8Array | ArrayBuffer | ArrayBufferView | Blob, options?: OpenOptions): Promise<Picture>;
/** The same, once ready() has loaded the module; a compressed metafile needs open(). */
export function openSync(input: Uint8Array | ArrayBuffer | ArrayBufferView, options?: OpenOptions): Picture;

export interface DrawOptions {
  /** The page's colour before the picture ('#rrggbb'); null leaves it transparent. Default white. */
  background?: string | null;
  /** 'pixel' strokes every pen at least an output pixel wide; default 'exact'. */
  hairlines?: 'exact' | 'pixel';
}

export interface SvgOptions extends DrawOptions {
  /** A synchronous zlib compressor for the embedded PNGs (Node's zlib.deflateSync); stored blocks without one. */
  deflate?: (data: Uint8Array) => Uint8Array;
}

/** The picture (rewound first) as an SVG document at its physical size. */
export function toSVG(picture: Picture, options?: SvgOptions): string;

export interface CanvasOptions extends DrawOptions {
  /** Makes scratch canvases where neither OffscreenCanvas nor a document is there. */
  createCanvas?: (width: number, height: number) => { getContext(kind: '2d'): CanvasRenderingContext2D };
}

export interface Frame {
  unitsWide: number;
  unitsHigh: number;
  widthInches: number;
  heightInches: number;
  left: number;
  top: number;
  /** The size at 96 to the inch. */
  pixelsWide: number;
  pixelsHigh: number;
}

/** The picture's frame: its physical size and the device box drawn. */
export function pictureFrame(picture: Picture): Frame;
/** Draws the picture (rewound first) over the whole canvas of the context. */
export function drawCanvas(ctx: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D, picture: Picture, options?: CanvasOptions): Frame;
/** A run's stored bytes as text, through its character set or a symbol font's glyphs. */
export function textOf(bytes: string, textCharset: number, fontCharset: number, faceName: string): string;
