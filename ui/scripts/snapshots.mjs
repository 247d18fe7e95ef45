// Takes PNG pictures of the built pages for a person to look at: the popup (empty, with a mixed
// list, with an error, with broken and extreme data) and every settings tab, at 1x and 1.5x, then
// the overlay. Run by hand: `npm run snapshots` (writes ui/snapshots/, which git ignores).
import { mkdir } from "node:fs/promises";
import { resolve } from "node:path";
import { fail, launch, openPage, serveDist, serveVornic, settled } from "../tests/browser/harness.mjs";
import { item, sampleClips, sampleSettings } from "../tests/browser/fixtures.mjs";
import { encodePng } from "../tests/browser/png.mjs";
import { overlaySnapshots } from "./overlay_snapshots.mjs";

/** @typedef {import("playwright-core").Page} Page */

const OUT = resolve(import.meta.dirname, "../snapshots");
const SCALES = [1, 1.5];

// A made-up screenshot for the thumbnails: a blue gradient with a white bar and a yellow box.
const THUMB = encodePng(320, 180, (x, y) => {
  if (x >= 220 && x < 296 && y >= 90 && y < 154)
    return x < 224 || x >= 292 || y < 94 || y >= 150 ? [0, 0, 0, 255] : [250, 204, 0, 255];
  if (x >= 24 && x < 204 && y >= 24 && y < 42) return [255, 255, 255, 255];
  const t = (x + y) / 500;
  return [Math.round(82 + t * 83), Math.round(148 + t * 52), 255, 255];
});
const TALL = encodePng(60, 900, (_x, y) => (y % 120 < 60 ? [82, 148, 255, 255] : [250, 204, 0, 255]));

/** @param {Page} page @param {string} name @param {number} scale */
async function shoot(page, name, scale) {
  await page.evaluate(() => document.fonts.ready);
  await page.waitForFunction(() => [...document.images].every((i) => i.complete));
  await settled(page);
  const file = `${OUT}/${name}@${scale}x.png`;
  await page.screenshot({ path: file });
  console.log(file);
}

const now = Date.now();
const extreme = [
  item({
    id: 9,
    kind: "image",
    preview: "",
    width: 1920,
    height: 1080,
    sourceApp: "firefox.exe",
    pinned: false,
    lastUsedAt: now - 5000,
  }),
  item({
    id: 8,
    kind: "image",
    preview: "",
    width: 60,
    height: 900,
    sourceApp: "code.exe",
    pinned: false,
    lastUsedAt: now - 60_000,
  }),
  item({
    id: 7,
    kind: "files",
    preview: `Laporan keuangan triwulan ketiga tahun anggaran ${"dua ribu dua puluh enam untuk rapat direksi ".repeat(3)}final.pdf`,
    fileCount: 4,
    sourceApp: "explorer.exe",
    pinned: false,
    lastUsedAt: now - 120_000,
  }),
];

const server = await serveDist();
const browser = await launch();
await mkdir(OUT, { recursive: true });
try {
  for (const scale of SCALES) {
    const popup = await browser.newContext({ viewport: { width: 380, height: 480 }, deviceScaleFactor: scale });
    /** @type {Record<string, { core: import("../tests/browser/harness.mjs").Core, thumbs: (path: string) => Buffer | null }>} */
    const cases = {
      "popup-empty": { core: { history_list: () => [] }, thumbs: () => THUMB },
      "popup-list": { core: { history_list: () => sampleClips() }, thumbs: () => THUMB },
      "popup-skipped": {
        core: {
          history_list: () => sampleClips(),
          history_skipped: () => ({ kind: "text", size: 2_500_000, limit: 1_048_576, at: now - 60_000 }),
        },
        thumbs: () => THUMB,
      },
      "popup-error": {
        core: {
          history_list: () => sampleClips(),
          history_delete: () => {
            throw fail({ code: "db", message: "database error: database is locked" });
          },
        },
        thumbs: () => THUMB,
      },
      "popup-load-failed": {
        core: {
          history_list: () => {
            throw fail({ code: "db", message: "database error: unable to open database file" });
          },
        },
        thumbs: () => THUMB,
      },
      // A thumbnail that fails, a tall one, and a long file name.
      "popup-extreme": { core: { history_list: () => extreme }, thumbs: (path) => (path === "thumb/8" ? TALL : null) },
    };
    for (const [name, { core, thumbs }] of Object.entries(cases)) {
      const { page, waitForCalls } = await openPage(popup, server.origin, "popup", core, {
        beforeLoad: (p) => serveVornic(p, thumbs),
      });
      await waitForCalls("window_ready");
      if (name === "popup-list") await page.keyboard.press("ArrowDown");
      if (name === "popup-error") {
        await page.keyboard.press("Delete");
        await page.waitForSelector(".error");
      }
      if (name === "popup-extreme") await page.waitForSelector(".thumb-box.broken");
      await shoot(page, name, scale);
      await page.close();
    }
    await popup.close();

    const settings = await browser.newContext({ viewport: { width: 700, height: 540 }, deviceScaleFactor: scale });
    /** @type {import("../tests/browser/harness.mjs").Core} */
    const core = {
      settings_get: () => sampleSettings(),
      app_info: () => ({ version: "0.1.0", os: "windows", paused: false }),
    };
    for (const tab of ["Shortcut", "Umum", "History", "Screenshot", "Tentang"]) {
      const { page, waitForCalls } = await openPage(settings, server.origin, "settings", core);
      await waitForCalls("window_ready");
      await page.getByRole("tab", { name: tab, exact: true }).click();
      await shoot(page, `settings-${tab.toLowerCase()}`, scale);
      await page.close();
    }
    const taken = {
      ...core,
      settings_update: () => {
        throw fail({ code: "shortcut", message: "shortcut already in use: Ctrl+Alt+K" });
      },
    };
    const { page, waitForCalls } = await openPage(settings, server.origin, "settings", taken);
    await waitForCalls("window_ready");
    await page.getByRole("button", { name: "Buka clipboard history" }).click();
    await page.keyboard.press("Control+Alt+k");
    await page.waitForSelector(".toast");
    await page.getByRole("button", { name: "Screenshot area" }).click();
    await shoot(page, "settings-shortcut-taken", scale);
    await page.close();
    const broken = await openPage(settings, server.origin, "settings", {
      ...core,
      settings_get: () => {
        throw fail({ code: "io", message: "io error: settings.json is not readable" });
      },
    });
    await broken.waitForCalls("window_ready");
    await shoot(broken.page, "settings-load-failed", scale);
    await broken.page.close();
    await settings.close();
  }
} finally {
  await browser.close();
  await server.close();
}
await overlaySnapshots(OUT);
