// Times a 2,000-point pen stroke on a full-screen capture of a 3840x2160 frame
// (1920x1080 window at device scale 2) in headless Chromium, and prints the median
// and worst time per pointer move: the page's handler plus the canvas raster work,
// which a 1-pixel read-back forces to finish. Needs a built ui/dist:
//   npm run build && node bench/pen_stroke.mjs      (POINTS=n for a shorter stroke)
import { encodePng } from "../tests/browser/png.mjs";
import { launch, serveDist } from "../tests/browser/harness.mjs";
import { openOverlay } from "../tests/browser/overlay_rig.mjs";

const POINTS = +(process.env.POINTS ?? 2000);
const frame = encodePng(3840, 2160, (x, y) => [(x >> 4) & 255, (y >> 3) & 255, ((x + y) >> 5) & 255, 255]);

const server = await serveDist();
const browser = await launch();
try {
  const { page } = await openOverlay(browser, server.origin, {
    viewport: { width: 1920, height: 1080 },
    scale: 2,
    mode: "fullscreen",
    frame,
  });
  await page.keyboard.press("p");
  await page.evaluate(() => {
    const canvas = document.querySelector("canvas");
    const ctx = canvas.getContext("2d");
    const times = (window.__moveTimes = []);
    let t0 = 0;
    window.addEventListener("pointermove", () => (t0 = performance.now()), true);
    window.addEventListener("pointermove", () => {
      if (!(window.__recording ?? false)) return;
      ctx.getImageData(0, 0, 1, 1);
      times.push(performance.now() - t0);
    });
  });
  // A wandering stroke over most of the window, one move per point.
  const pts = [];
  for (let i = 0; i < POINTS; i++) {
    const t = i / POINTS;
    pts.push([960 + 800 * Math.sin(t * 9.7) * (0.3 + 0.7 * t), 540 + 450 * Math.cos(t * 13.3) * (0.4 + 0.6 * t)]);
  }
  await page.mouse.move(pts[0][0], pts[0][1]);
  await page.mouse.down();
  await page.evaluate(() => (window.__recording = true));
  const started = Date.now();
  for (const [x, y] of pts.slice(1)) await page.mouse.move(x, y);
  const wall = Date.now() - started;
  await page.evaluate(() => (window.__recording = false));
  await page.mouse.up();
  const times = (await page.evaluate(() => window.__moveTimes)).sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  const p95 = times[Math.floor(times.length * 0.95)];
  const worst = times[times.length - 1];
  const undoEnabled = await page.locator('.toolbar [aria-label="Undo"]').isEnabled();
  console.log(`pen stroke: ${POINTS} points, frame 3840x2160, ${times.length} moves timed`);
  console.log(
    `frame time per move: median ${median.toFixed(2)} ms, p95 ${p95.toFixed(2)} ms, worst ${worst.toFixed(2)} ms`,
  );
  console.log(`whole drag: ${wall} ms (${(wall / times.length).toFixed(2)} ms per move including the driver)`);
  console.log(`goal: median under 16 ms: ${median < 16 ? "met" : "NOT met"}; stroke kept: ${undoEnabled}`);
} finally {
  await browser.close();
  await server.close();
}
