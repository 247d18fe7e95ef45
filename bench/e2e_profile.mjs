// Where the time of an opening goes: for each popup and overlay opening, the shortcut press, the
// page's navigation start (its time origin), the end of its document and scripts, its first paint,
// the frame's arrival (overlay) and the window on screen, all in ms after the press.
// Usage: VORNIC_BIN=build/release/src/vornic node --experimental-websocket bench/e2e_profile.mjs
import {
  startDesktop,
  makeHome,
  startApp,
  waitStarted,
  waitFor,
  trayIcon,
  findAppWindow,
  findPage,
  pageTargets,
} from "../tests/e2e/harness.mjs";

const RUNS = Number(process.env.VORNIC_PROFILE_RUNS ?? 5);

const TIMINGS = `(() => {
  const o = performance.timeOrigin;
  const nav = performance.getEntriesByType("navigation")[0];
  const at = (ms) => (ms ? Math.round(o + ms) : null);
  const paints = Object.fromEntries(performance.getEntriesByType("paint").map((p) => [p.name, at(p.startTime)]));
  const res = performance.getEntriesByType("resource").map((r) => ({
    name: r.name.replace(/^.*\\//, "").slice(0, 24),
    start: at(r.startTime),
    end: at(r.responseEnd),
  }));
  return {
    origin: Math.round(o),
    response: at(nav?.responseEnd),
    dcl: at(nav?.domContentLoadedEventEnd),
    load: at(nav?.loadEventEnd),
    fp: paints["first-paint"] ?? null,
    fcp: paints["first-contentful-paint"] ?? null,
    res,
  };
})()`;

async function profileOpening(desktop, app, key, title, page, closeKeys) {
  const t0 = Date.now();
  await desktop.x("xdotool", ["key", key]);
  await waitFor(() => findAppWindow(desktop, title), { interval: 2, what: title });
  const visible = Date.now() - t0;
  const cdp = await findPage(app, page);
  const t = await cdp.evaluate(TIMINGS);
  cdp.close();
  await desktop.x("xdotool", ["key", ...closeKeys]);
  await waitFor(async () => !(await findAppWindow(desktop, title)), { interval: 10, what: `${title} to close` });
  await waitFor(async () => !(await findAppWindowPage(app, page)), { interval: 20, what: `${page} gone` });
  const rel = (ms) => (ms == null ? "-" : String(ms - t0));
  const res = t.res.map((r) => `${r.name}:${rel(r.start)}-${rel(r.end)}`).join(" ");
  console.log(
    `${page}: origin ${rel(t.origin)} response ${rel(t.response)} dcl ${rel(t.dcl)} load ${rel(t.load)} ` +
      `fp ${rel(t.fp)} fcp ${rel(t.fcp)} visible ${visible} | ${res}`,
  );
}

async function findAppWindowPage(app, page) {
  return (await pageTargets(app)).some((t) => t.url.includes(page));
}

async function session(width, height, work) {
  const desktop = await startDesktop({ width, height });
  const home = makeHome("vornic-profile-");
  const app = await startApp(desktop, home);
  try {
    await waitStarted(app, 60000);
    await waitFor(() => trayIcon(desktop), { interval: 5, timeout: 60000, what: "the tray icon" });
    await desktop.x("xdotool", ["mousemove", "400", "300"]);
    await work(desktop, app);
  } finally {
    await app.stop();
    await desktop.stop();
    home.remove();
  }
}

await session(1920, 1080, async (desktop, app) => {
  for (let i = 0; i < RUNS; i++) await profileOpening(desktop, app, "ctrl+alt+v", "Vornic", "popup.html", ["Escape"]);
  for (let i = 0; i < RUNS; i++)
    await profileOpening(desktop, app, "ctrl+alt+a", "Vornic capture", "overlay.html", ["Escape"]);
});
if (process.env.VORNIC_PROFILE_4K)
  await session(3840, 2160, async (desktop, app) => {
    for (let i = 0; i < RUNS; i++)
      await profileOpening(desktop, app, "ctrl+alt+a", "Vornic capture", "overlay.html", ["Escape"]);
  });
