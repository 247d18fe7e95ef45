// Takes PNG pictures of the built pages for a person to look at: the popup (empty, with a mixed
// list, with an error) and every settings tab, at 1x and 1.5x. Run by hand: `npm run snapshots`.
import { mkdir } from "node:fs/promises";
import { resolve } from "node:path";
import { fail, launch, openPage, serveDist } from "../tests/browser/harness.mjs";
import { sampleClips, sampleSettings } from "../tests/browser/fixtures.mjs";
import { overlaySnapshots } from "./overlay_snapshots.mjs";

const OUT = resolve(import.meta.dirname, "../snapshots");
const SCALES = [1, 1.5];

// Thumbnails come from the program's own scheme, which a plain browser cannot load; the
// picture stands in for one so that image rows look as they will.
async function paintThumbnails(page) {
  await page.evaluate(() => {
    const c = document.createElement("canvas");
    c.width = 320;
    c.height = 180;
    const g = c.getContext("2d");
    const grad = g.createLinearGradient(0, 0, 320, 180);
    grad.addColorStop(0, "#5294ff");
    grad.addColorStop(1, "#a5c8ff");
    g.fillStyle = grad;
    g.fillRect(0, 0, 320, 180);
    g.fillStyle = "#ffffff";
    g.fillRect(24, 24, 180, 18);
    g.fillRect(24, 54, 120, 12);
    g.fillStyle = "#facc00";
    g.fillRect(220, 90, 76, 64);
    g.strokeStyle = "#000";
    g.lineWidth = 4;
    g.strokeRect(220, 90, 76, 64);
    const url = c.toDataURL("image/png");
    for (const img of document.querySelectorAll("img.thumb")) {
      img.loading = "eager";
      img.src = url;
    }
  });
  await page.waitForFunction(() => [...document.querySelectorAll("img.thumb")].every((i) => i.complete));
}

async function shoot(page, name, scale) {
  await page.evaluate(() => document.fonts.ready);
  await page.waitForTimeout(250);
  const file = `${OUT}/${name}@${scale}x.png`;
  await page.screenshot({ path: file });
  console.log(file);
}

const server = await serveDist();
const browser = await launch();
await mkdir(OUT, { recursive: true });
try {
  for (const scale of SCALES) {
    const popup = await browser.newContext({ viewport: { width: 380, height: 480 }, deviceScaleFactor: scale });
    const cases = {
      "popup-empty": { history_list: () => [] },
      "popup-list": { history_list: () => sampleClips() },
      "popup-error": {
        history_list: () => sampleClips(),
        history_delete: () => {
          throw fail({ code: "db", message: "database error: database is locked" });
        },
      },
    };
    for (const [name, core] of Object.entries(cases)) {
      const { page } = await openPage(popup, server.origin, "popup", core);
      await page.waitForSelector(name === "popup-empty" ? ".empty" : ".clip");
      if (name !== "popup-empty") await paintThumbnails(page);
      if (name === "popup-list") await page.keyboard.press("ArrowDown");
      if (name === "popup-error") {
        await page.keyboard.press("Delete");
        await page.waitForSelector(".error");
      }
      await shoot(page, name, scale);
      await page.close();
    }
    await popup.close();

    const settings = await browser.newContext({ viewport: { width: 700, height: 540 }, deviceScaleFactor: scale });
    const core = { settings_get: () => sampleSettings(), app_info: () => ({ version: "0.1.0" }) };
    for (const tab of ["Shortcut", "Umum", "History", "Screenshot", "Tentang"]) {
      const { page } = await openPage(settings, server.origin, "settings", core);
      await page.getByRole("button", { name: tab, exact: true }).click();
      await shoot(page, `settings-${tab.toLowerCase()}`, scale);
      await page.close();
    }
    const taken = {
      ...core,
      settings_update: () => {
        throw fail({ code: "shortcut", message: "shortcut already in use: Ctrl+Alt+K" });
      },
    };
    const { page } = await openPage(settings, server.origin, "settings", taken);
    await page.getByRole("button", { name: "Buka clipboard history" }).click();
    await page.keyboard.press("Control+Alt+k");
    await page.waitForSelector(".toast");
    await page.getByRole("button", { name: "Screenshot area" }).click();
    await shoot(page, "settings-shortcut-taken", scale);
    await page.close();
    await settings.close();
  }
} finally {
  await browser.close();
  await server.close();
}
await overlaySnapshots(OUT);
