// Pictures of the capture overlay for a person to look at: selecting, editing with one of
// every annotation, the toolbar above and inside the selection, and an error toast.
// Run after `npm run build`; writes PNG files into ui/snapshots/ (or the folder given).
import { mkdir } from "node:fs/promises";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { launch, serveDist } from "../tests/browser/harness.mjs";
import { drag, openOverlay } from "../tests/browser/overlay_rig.mjs";
import { encodePng } from "../tests/browser/png.mjs";

const VIEW = { width: 1280, height: 720 };

// A made-up desktop: a gradient with two "windows" and lines of "text".
function desktop(w, h) {
  const win = [
    { x: 120, y: 90, w: 620, h: 420, bar: [60, 70, 90] },
    { x: 700, y: 220, w: 460, h: 360, bar: [90, 60, 70] },
  ];
  return encodePng(w, h, (x, y) => {
    for (const r of [...win].reverse()) {
      if (x < r.x || x >= r.x + r.w || y < r.y || y >= r.y + r.h) continue;
      if (y < r.y + 28) return [...r.bar, 255];
      const ly = (y - r.y - 40) % 22;
      const text = ly >= 0 && ly < 8 && x > r.x + 20 && x < r.x + r.w - 40 - ((y * 7) % 120);
      return text ? [70, 74, 80, 255] : [246, 247, 249, 255];
    }
    return [(40 + (x * 60) / w) | 0, (90 + (y * 50) / h) | 0, 150, 255];
  });
}

export async function overlaySnapshots(outDir) {
  await mkdir(outDir, { recursive: true });
  const server = await serveDist();
  const browser = await launch();
  const frame = desktop(VIEW.width, VIEW.height);
  const shot = async (o, name) => {
    await o.page.screenshot({ path: join(outDir, name) });
    await o.context.close();
    console.log(`wrote ${name}`);
  };
  const open = (opts = {}) => openOverlay(browser, server.origin, { viewport: VIEW, frame, ...opts });
  try {
    let o = await open();
    await o.page.mouse.move(200, 140);
    await o.page.mouse.down();
    await o.page.mouse.move(420, 260);
    await o.page.mouse.move(640, 380);
    await shot(o, "overlay-selecting.png");

    o = await open();
    const { page } = o;
    await drag(page, [
      [150, 80],
      [1130, 520],
    ]);
    const key = (k) => page.keyboard.press(k);
    await drag(page, [
      [200, 130],
      [330, 200],
    ]); // arrow
    await key("r");
    await drag(page, [
      [380, 120],
      [520, 210],
    ]);
    await key("e");
    await key("4");
    await drag(page, [
      [560, 120],
      [700, 210],
    ]);
    await key("l");
    await key("5");
    await drag(page, [
      [200, 260],
      [420, 260],
    ]);
    await key("p");
    await key("1");
    const pen = [];
    for (let i = 0; i <= 40; i++) pen.push([460 + i * 5, 280 + 30 * Math.sin(i / 4)]);
    await drag(page, pen);
    await key("h");
    await key("3");
    await key("]");
    await drag(page, [
      [200, 330],
      [300, 330],
      [420, 330],
    ]);
    await key("b");
    await drag(page, [
      [760, 240],
      [980, 360],
    ]);
    await key("n");
    await key("7");
    await drag(page, [[1020, 150]]);
    await key("1");
    await drag(page, [[1060, 150]]);
    await key("t");
    await key("7");
    await drag(page, [[200, 400]]);
    await page.waitForFunction(() => document.activeElement?.classList.contains("text-box"));
    await page.keyboard.type("Klik di sini");
    await page.keyboard.press("Enter");
    await page.mouse.move(900, 600);
    await shot(o, "overlay-editing.png");

    o = await open();
    await drag(o.page, [
      [300, 420],
      [900, 760],
    ]);
    await shot(o, "overlay-toolbar-above.png");

    o = await open({ mode: "fullscreen" });
    await shot(o, "overlay-toolbar-inside.png");

    o = await open({
      mode: "fullscreen",
      fail: { capture_commit: { code: "Io", message: "folder simpan tidak dapat ditulis" } },
    });
    await o.page.keyboard.press("Control+s");
    await o.page.locator(".toast-err").waitFor();
    await shot(o, "overlay-error-toast.png");
  } finally {
    await browser.close();
    await server.close();
  }
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  await overlaySnapshots(resolve(process.argv[2] ?? join(import.meta.dirname, "../snapshots")));
}
