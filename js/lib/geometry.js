// Shapes in device space (y up): boxes, ellipses as images of the unit circle, figures as the
// objects give them, and their outlines as paths of moves, lines and cubic Béziers (arcs in
// pieces of at most a quarter turn), which every backend maps into its own space.

export function boxOf(x1, y1, x2, y2) {
  return { left: Math.min(x1, x2), bottom: Math.min(y1, y2), right: Math.max(x1, x2), top: Math.max(y1, y2) };
}

export function circleOf(cx, cy, r) {
  return { cx, cy, ax: r, ay: 0, bx: 0, by: r };
}

export function ellipseOf(cx, cy, xAxisX, xAxisY, yAxisX, yAxisY) {
  return { cx, cy, ax: xAxisX - cx, ay: xAxisY - cy, bx: yAxisX - cx, by: yAxisY - cy };
}

// A path: commands ['M', x, y], ['L', x, y], ['C', x1, y1, x2, y2, x3, y3], ['Z'].
export class Path {
  commands = [];
  #current = false;
  #start = [0, 0];

  moveTo(x, y) {
    this.commands.push(['M', x, y]);
    this.#start = [x, y];
    this.#current = true;
  }
  lineTo(x, y) {
    if (!this.#current) return this.moveTo(x, y);
    this.commands.push(['L', x, y]);
  }
  // The unit circle's arc from angle start to end (radians) mapped through the ellipse, joined
  // by a line to the current point.
  arc(e, start, end) {
    const at = (u, v) => [e.cx + e.ax * u + e.bx * v, e.cy + e.ay * u + e.by * v];
    this.lineTo(...at(Math.cos(start), Math.sin(start)));
    const segments = Math.max(1, Math.ceil(Math.abs(end - start) / (Math.PI / 2) - 1e-9));
    const step = (end - start) / segments;
    const k = (4 / 3) * Math.tan(step / 4);
    for (let i = 0; i < segments; ++i) {
      const a = start + step * i;
      const b = a + step;
      this.commands.push([
        'C',
        ...at(Math.cos(a) - k * Math.sin(a), Math.sin(a) + k * Math.cos(a)),
        ...at(Math.cos(b) + k * Math.sin(b), Math.sin(b) - k * Math.cos(b)),
        ...at(Math.cos(b), Math.sin(b)),
      ]);
    }
  }
  closePath() {
    if (this.#current) this.commands.push(['Z']);
  }
  newSubPath() {
    this.#current = false;
  }
  box(b) {
    this.moveTo(b.left, b.bottom);
    this.lineTo(b.right, b.bottom);
    this.lineTo(b.right, b.top);
    this.lineTo(b.left, b.top);
    this.closePath();
  }
}

// The arc from the ray through the start point to the ray through the end point,
// counter-clockwise as the picture is seen; the whole ellipse when both rays are the same.
function addArc(path, e, startX, startY, endX, endY) {
  const det = e.ax * e.by - e.bx * e.ay;
  if (det === 0) return;
  const angleOf = (x, y) => {
    const dx = x - e.cx;
    const dy = y - e.cy;
    return Math.atan2((e.ax * dy - e.ay * dx) / det, (e.by * dx - e.bx * dy) / det);
  };
  const start = angleOf(startX, startY);
  let end = angleOf(endX, endY);
  // An ellipse that mirrors turns counter-clockwise device arcs into clockwise unit ones.
  if (det > 0 && end <= start) end += 2 * Math.PI;
  else if (det < 0 && end >= start) end -= 2 * Math.PI;
  path.arc(e, start, end);
}

function addRoundRect(path, box, rx, ry) {
  rx = Math.min(Math.abs(rx), (box.right - box.left) / 2);
  ry = Math.min(Math.abs(ry), (box.top - box.bottom) / 2);
  if (!(rx > 0 && ry > 0)) return path.box(box);
  const corner = (cx, cy, from) => path.arc({ cx, cy, ax: rx, ay: 0, bx: 0, by: ry }, from, from + Math.PI / 2);
  path.newSubPath();
  corner(box.right - rx, box.bottom + ry, -Math.PI / 2);
  corner(box.right - rx, box.top - ry, 0);
  corner(box.left + rx, box.top - ry, Math.PI / 2);
  corner(box.left + rx, box.bottom + ry, Math.PI);
  path.closePath();
}

// The figure of a drawing object, or null for an object that is none.
export function figureOf(o) {
  const arcOf = (kind, ellipse, startX, startY, endX, endY) => ({ kind, ellipse, startX, startY, endX, endY });
  switch (o.type) {
    case 'GO_POLYLINE':
      return { kind: 'points', points: o.points, closed: false };
    case 'GO_POLYGON':
      return { kind: 'points', points: o.points, closed: true };
    case 'GO_RECT':
      return { kind: 'box', box: boxOf(o.x1, o.y1, o.x2, o.y2), rx: 0, ry: 0 };
    case 'GO_ROUNDRECT':
      // The corner sizes are the width and height of the whole corner ellipse.
      return { kind: 'box', box: boxOf(o.x1, o.y1, o.x2, o.y2), rx: o.cornerWidth / 2, ry: o.cornerHeight / 2 };
    case 'GO_CIRCLE':
      return { kind: 'ellipse', ellipse: circleOf(o.cx, o.cy, o.radius) };
    case 'GO_ELLIPSE':
      return { kind: 'ellipse', ellipse: ellipseOf(o.cx, o.cy, o.xAxisX, o.xAxisY, o.yAxisX, o.yAxisY) };
    case 'GO_CIRCLE_ARC':
      return arcOf('arc', circleOf(o.cx, o.cy, o.radius), o.startX, o.startY, o.endX, o.endY);
    case 'GO_ELLIPSE_ARC':
      return arcOf('arc', ellipseOf(o.cx, o.cy, o.xAxisX, o.xAxisY, o.yAxisX, o.yAxisY), o.startX, o.startY, o.endX, o.endY);
    case 'GO_CIRCLE_PIE': {
      // A pie keeps its ends relative to the centre, a chord keeps them absolute.
      const chord = o.closure === 1;
      const dx = chord ? 0 : o.cx;
      const dy = chord ? 0 : o.cy;
      return arcOf(chord ? 'chord' : 'pie', circleOf(o.cx, o.cy, o.radius), o.startX + dx, o.startY + dy, o.endX + dx, o.endY + dy);
    }
    case 'GO_ELLIPSE_PIE':
      return arcOf(o.closure === 1 ? 'chord' : 'pie', ellipseOf(o.cx, o.cy, o.xAxisX, o.xAxisY, o.yAxisX, o.yAxisY), o.startX, o.startY, o.endX, o.endY);
    case 'GO_REGION':
      return { kind: 'region', scans: o.scans, bounds: [o.boundLeft, o.boundTop, o.boundRight, o.boundBottom] };
    default:
      return null;
  }
}

// The metafile's default polygon fill mode, alternate, is the even-odd rule; every other figure
// fills by the non-zero one.
export function evenOdd(figure) {
  return figure.kind === 'points' && figure.closed;
}

// The figure's outline: an arc on its own, every other figure closed.
export function pathOf(figure) {
  const path = new Path();
  switch (figure.kind) {
    case 'box':
      addRoundRect(path, figure.box, figure.rx, figure.ry);
      break;
    case 'ellipse': {
      const e = figure.ellipse;
      path.newSubPath();
      addArc(path, e, e.cx + e.ax, e.cy + e.ay, e.cx + e.ax, e.cy + e.ay);
      path.closePath();
      break;
    }
    case 'arc':
      path.newSubPath();
      addArc(path, figure.ellipse, figure.startX, figure.startY, figure.endX, figure.endY);
      break;
    case 'pie':
    case 'chord':
      if (figure.kind === 'chord') path.newSubPath();
      else path.moveTo(figure.ellipse.cx, figure.ellipse.cy);
      addArc(path, figure.ellipse, figure.startX, figure.startY, figure.endX, figure.endY);
      path.closePath();
      break;
    case 'points': {
      const points = figure.points;
      if (!points || points.length === 0) break;
      path.moveTo(points[0][0], points[0][1]);
      for (let i = 1; i < points.length; ++i) path.lineTo(points[i][0], points[i][1]);
      if (figure.closed) path.closePath();
      break;
    }
    case 'region':
      for (const scan of figure.scans)
        for (const [left, right] of scan.spans) path.box(boxOf(left, scan.top, right, scan.bottom));
      break;
  }
  return path;
}
