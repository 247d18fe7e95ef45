import { SHADOW_COLOR, SHADOW_OFFSET } from "./constants";

// Shadow offsets are in device pixels, untouched by the transform, so they
// are scaled here to stay 2 CSS px on any target.
export function hardShadow(ctx: CanvasRenderingContext2D, shadowScale: number): void {
  ctx.shadowColor = SHADOW_COLOR;
  ctx.shadowBlur = 0;
  ctx.shadowOffsetX = SHADOW_OFFSET * shadowScale;
  ctx.shadowOffsetY = SHADOW_OFFSET * shadowScale;
}

// Pen and highlighter path: quadratic curves through the midpoints, so the
// stroke is smooth without thinning the points.
export function tracePoints(ctx: CanvasRenderingContext2D, pts: readonly number[]): void {
  const n = pts.length >> 1;
  if (n === 0) return;
  ctx.beginPath();
  ctx.moveTo(pts[0], pts[1]);
  if (n === 1) {
    ctx.lineTo(pts[0], pts[1]);
    return;
  }
  for (let i = 1; i < n; i++) {
    const px = pts[2 * i - 2];
    const py = pts[2 * i - 1];
    const x = pts[2 * i];
    const y = pts[2 * i + 1];
    ctx.quadraticCurveTo(px, py, (px + x) / 2, (py + y) / 2);
  }
  ctx.lineTo(pts[2 * n - 2], pts[2 * n - 1]);
}
