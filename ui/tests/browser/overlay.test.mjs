// The capture overlay in headless Chromium against a mock core. Exported
// pictures are decoded and checked pixel by pixel.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { fail, launch, serveDist } from "./harness.mjs";
import { FRAME_GREY, click, commitAndRead, drag, makeFrame, openOverlay } from "./overlay_rig.mjs";
import { decodePng, encodePng } from "./png.mjs";

/** @typedef {import("playwright-core").Page} Page */
/** @typedef {Awaited<ReturnType<typeof openOverlay>>} Overlay */
/** @typedef {ReturnType<typeof decodePng>} Picture */

/** @type {Awaited<ReturnType<typeof serveDist>>} */
let server;
/** @type {import("playwright-core").Browser} */
let browser;
before(async () => {
  server = await serveDist();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

/**
 * Runs fn(page, o) on a fresh overlay (1200x700 unless told) and checks that the page logged no error.
 * @param {import("./overlay_rig.mjs").OverlayOptions} opts
 * @param {(page: Page, o: Overlay) => Promise<void>} fn
 */
async function withOverlay(opts, fn, { quiet = true } = {}) {
  const o = await openOverlay(browser, server.origin, opts);
  try {
    await fn(o.page, o);
    if (quiet) assert.deepEqual(o.pageErrors.map(String), []);
  } finally {
    await o.context.close();
  }
}

/** @param {number[]} px @param {number[]} rgb */
const near = (px, rgb, tol = 40) => rgb.every((v, i) => Math.abs(px[i] - v) <= tol);
const GREEN = [5, 225, 122];
const RED = [255, 77, 80];
const BLUE = [82, 148, 255];
const BLACK = [0, 0, 0];
const WHITE = [255, 255, 255];

/**
 * Bounding box of the pixels that match.
 * @param {Picture} img
 * @param {(px: number[]) => boolean} match
 */
function bbox(img, match) {
  let [x0, y0, x1, y1] = [Infinity, Infinity, -1, -1];
  for (let y = 0; y < img.height; y++)
    for (let x = 0; x < img.width; x++)
      if (match(img.at(x, y))) {
        x0 = Math.min(x0, x);
        y0 = Math.min(y0, y);
        x1 = Math.max(x1, x);
        y1 = Math.max(y1, y);
      }
  return { x0, y0, x1, y1 };
}

/** @param {Page} page @param {string} sel */
const visible = (page, sel) => page.locator(sel).isVisible();
/** @param {Page} page */
const badge = (page) => page.locator(".size-badge").textContent();
/** @param {Page} page */
const undoEnabled = (page) => page.locator('.toolbar [aria-label="Undo"]').isEnabled();

describe("composed picture", () => {
  it("exports at the frame's resolution with shadows scaled, on a display at 150 %", async () => {
    // Frame 1800x1050 for a 1200x700 window; the blue marker at frame (390, 255).
    const frame = makeFrame(1800, 1050, { x: 390, y: 255 });
    await withOverlay({ scale: 1.5, frame }, async (page, o) => {
      await drag(page, [
        [100, 100],
        [200, 160],
        [300, 200],
      ]);
      assert.equal(await badge(page), "300 × 150");
      await page.keyboard.press("l");
      await page.keyboard.press("4");
      await drag(page, [
        [140, 152],
        [200, 152],
        [260, 152],
      ]);
      const { png, headers } = await commitAndRead(o);
      assert.deepEqual(headers, { "x-session-id": "s1", "x-action": "copy" });
      const img = decodePng(png);
      assert.deepEqual([img.width, img.height], [300, 150]);
      // The frame region maps 1.5 frame pixels per CSS pixel.
      assert.ok(near(img.at(245, 110), [0, 0, 255]), "marker inside");
      assert.ok(near(img.at(238, 110), FRAME_GREY) && near(img.at(253, 110), FRAME_GREY), "marker edges");
      // A 4 px line at y 152 covers image rows 75..80; its shadow ends 3 px further.
      const line = bbox(img, (p) => near(p, GREEN));
      const shadow = bbox(img, (p) => near(p, BLACK));
      assert.deepEqual([line.y0, line.y1], [75, 80]);
      assert.equal(shadow.x1 - line.x1, 3);
      assert.equal(shadow.y1 - line.y1, 3);
    });
  });

  it("hides an earlier arrow under a blur and shows a later one on top", async () => {
    await withOverlay({}, async (page, o) => {
      await drag(page, [
        [100, 100],
        [500, 400],
      ]);
      await drag(page, [
        [150, 200],
        [300, 200],
        [450, 200],
      ]); // red arrow (default tool and colour)
      await page.keyboard.press("b");
      await drag(page, [
        [250, 150],
        [300, 220],
        [350, 300],
      ]);
      await page.keyboard.press("a");
      await page.keyboard.press("5");
      await drag(page, [
        [150, 250],
        [300, 250],
        [450, 250],
      ]);
      const img = decodePng((await commitAndRead(o)).png);
      // Blur covers image x 150..250, y 50..200.
      for (let x = 154; x <= 246; x++) assert.ok(!near(img.at(x, 100), RED, 60), `red under blur at ${x}`);
      assert.ok(near(img.at(100, 100), RED) && near(img.at(290, 100), RED), "arrow outside the blur");
      assert.ok(near(img.at(200, 150), BLUE), "later arrow over the blur");
      assert.ok(near(img.at(200, 120), FRAME_GREY, 3), "blur shows the frozen frame");
    });
  });

  it("draws the thickest highlighter 24 px wide, multiplied at 35 %, with flat ends", async () => {
    await withOverlay({}, async (page, o) => {
      await drag(page, [
        [100, 100],
        [500, 400],
      ]);
      for (const k of ["h", "]", "]", "3"]) await page.keyboard.press(k);
      /** @type {[number, number][]} */
      const pts = [];
      for (let x = 150; x <= 450; x += 10) pts.push([x, 250]);
      await drag(page, pts);
      const img = decodePng((await commitAndRead(o)).png);
      const marked = [];
      for (let y = 0; y < img.height; y++) if (!near(img.at(200, y), FRAME_GREY, 1)) marked.push(y);
      assert.deepEqual([marked.length, marked[0], marked.at(-1)], [24, 138, 161]);
      // #facc00 multiplied onto grey 208 at 35 %: 208 * (0.65 + 0.35 * c / 255).
      const expect = [250, 204, 0].map((c) => 208 * (0.65 + (0.35 * c) / 255));
      const px = img.at(200, 150);
      expect.forEach((v, i) => assert.ok(Math.abs(px[i] - v) <= 2, `channel ${i}: ${px[i]} vs ${v}`));
      assert.ok(near(img.at(47, 150), FRAME_GREY, 1), "no cap beyond the first point");
    });
  });

  it("shows a white number on a black counter and a black number on a white one", async () => {
    await withOverlay({}, async (page, o) => {
      await drag(page, [
        [100, 100],
        [500, 400],
      ]);
      await page.keyboard.press("n");
      await page.keyboard.press("7");
      await click(page, 200, 200);
      await page.keyboard.press("8");
      await click(page, 300, 200);
      const img = decodePng((await commitAndRead(o)).png);
      /** @param {number} cx @param {number} cy @param {number[]} rgb */
      const count = (cx, cy, rgb) => {
        let n = 0;
        for (let y = cy - 7; y <= cy + 7; y++)
          for (let x = cx - 6; x <= cx + 6; x++) if (near(img.at(x, y), rgb, 60)) n++;
        return n;
      };
      assert.ok(near(img.at(90, 100), BLACK, 10) && near(img.at(190, 100), WHITE, 10), "circle fills");
      assert.ok(count(100, 100, WHITE) >= 6, "white digit on black");
      assert.ok(count(200, 100, BLACK) >= 6, "black digit on white");
    });
  });
});

describe("selection", () => {
  it("leaves nothing after a drag of less than 4 px in either direction", async () => {
    await withOverlay({}, async (page, o) => {
      /** @type {[number, number][][]} */
      const drags = [
        [
          [100, 100],
          [103, 300],
        ],
        [
          [100, 100],
          [400, 103],
        ],
      ];
      for (const pts of drags) {
        await drag(page, pts);
        assert.equal(await visible(page, ".toolbar"), false);
        assert.equal(await visible(page, ".size-badge"), false);
      }
      await page.keyboard.press("Enter");
      await page.keyboard.press("Control+s");
      assert.deepEqual(o.callsOf("capture_commit"), [], "no commit without a selection");
    });
  });

  it("opens a full-screen capture with everything selected and the toolbar inside near the bottom", async () => {
    await withOverlay({ mode: "fullscreen" }, async (page) => {
      assert.equal(await badge(page), "1200 × 700");
      const bar = await page.locator(".toolbar").boundingBox();
      assert.ok(bar);
      assert.equal(Math.round(bar.y + bar.height), 700 - 12);
      assert.equal(bar.x, 8);
    });
  });

  it("puts the toolbar below, or above a selection touching the bottom", async () => {
    await withOverlay({}, async (page) => {
      // A selection near the left edge: the whole toolbar fits below it, from its left edge on.
      await drag(page, [
        [40, 100],
        [340, 300],
      ]);
      let bar = await page.locator(".toolbar").boundingBox();
      assert.ok(bar);
      assert.deepEqual([bar.x, bar.y], [40, 312]);
      await page.keyboard.press("v");
      await drag(page, [
        [600, 450],
        [700, 800],
      ]); // a new selection, dragged past the bottom edge
      assert.equal(await badge(page), "100 × 250");
      bar = await page.locator(".toolbar").boundingBox();
      assert.ok(bar);
      assert.equal(Math.round(bar.y + bar.height), 450 - 12);
    });
  });

  it("keeps arrow-key moves inside the window, 10 px with Shift", async () => {
    await withOverlay({}, async (page) => {
      await drag(page, [
        [10, 600],
        [110, 650],
      ]);
      const pos = () =>
        page
          .locator(".size-badge")
          .evaluate((b) => [/** @type {HTMLElement} */ (b).offsetLeft, /** @type {HTMLElement} */ (b).offsetTop + 28]);
      await page.keyboard.press("Shift+ArrowLeft");
      assert.deepEqual(await pos(), [0, 600]);
      await page.keyboard.press("ArrowRight");
      await page.keyboard.press("Shift+ArrowRight");
      assert.deepEqual(await pos(), [11, 600]);
      for (let i = 0; i < 8; i++) await page.keyboard.press("Shift+ArrowDown");
      assert.deepEqual(await pos(), [11, 650]);
      assert.equal(await badge(page), "100 × 50");
    });
  });

  it("starts a new selection outside with the select tool and keeps annotations in place", async () => {
    await withOverlay({}, async (page, o) => {
      await drag(page, [
        [100, 100],
        [300, 300],
      ]);
      await page.keyboard.press("r");
      await drag(page, [
        [150, 150],
        [250, 250],
      ]);
      await page.keyboard.press("v");
      await drag(page, [
        [320, 140],
        [200, 200],
        [120, 280],
      ]);
      assert.equal(await badge(page), "200 × 140");
      assert.equal(await undoEnabled(page), true);
      const img = decodePng((await commitAndRead(o)).png);
      // The rectangle's left edge stays at x 150 of the window: 30 in the new picture.
      assert.ok(near(img.at(30, 60), RED), "rectangle edge");
      assert.ok(near(img.at(60, 60), FRAME_GREY, 3), "inside the rectangle");
    });
  });

  it("lets a handle win over a drawing tool", async () => {
    await withOverlay({}, async (page) => {
      await drag(page, [
        [100, 100],
        [300, 200],
      ]);
      // Grabbed 3 px off the se handle: the corner follows the pointer.
      await drag(page, [
        [303, 196],
        [350, 250],
        [403, 296],
      ]);
      assert.equal(await badge(page), "303 × 196");
      assert.equal(await undoEnabled(page), false);
      await drag(page, [
        [250, 100],
        [250, 400],
      ]); // n handle dragged past the bottom: flips
      assert.equal(await badge(page), "303 × 104");
    });
  });
});

describe("annotations through the page", () => {
  it("discards whitespace-only text and keeps text typed after leading spaces", async () => {
    await withOverlay({}, async (page, o) => {
      await drag(page, [
        [100, 100],
        [500, 400],
      ]);
      await page.keyboard.press("t");
      await click(page, 150, 150);
      const input = page.locator(".text-box");
      await input.waitFor();
      await page.waitForFunction(() => document.activeElement?.classList.contains("text-box"));
      await page.keyboard.type("   ");
      await page.keyboard.press("Enter");
      assert.equal(await input.count(), 0);
      assert.equal(await undoEnabled(page), false);
      await click(page, 150, 200);
      await page.waitForFunction(() => document.activeElement?.classList.contains("text-box"));
      await page.keyboard.type("  hai");
      await page.keyboard.press("Escape"); // discards, and never reaches the overlay's Escape
      assert.equal(await undoEnabled(page), false);
      assert.deepEqual(o.callsOf("capture_cancel"), []);
      await click(page, 150, 250);
      await page.waitForFunction(() => document.activeElement?.classList.contains("text-box"));
      await page.keyboard.type("  hai");
      await click(page, 300, 300); // a press elsewhere commits the box first
      assert.equal(await undoEnabled(page), true);
      assert.equal(await input.count(), 1, "the text tool opened a new box at the press");
    });
  });

  it("commits a text box on losing the focus only once it has been open for 200 ms", async () => {
    await withOverlay({}, async (page) => {
      await drag(page, [
        [100, 100],
        [500, 400],
      ]);
      await page.clock.install();
      await page.clock.pauseAt(Date.now() + 1000); // time moves only when the test says so
      await page.keyboard.press("t");
      await click(page, 150, 150);
      await page.clock.runFor(1); // the box takes the focus on the next turn
      await page.waitForFunction(() => document.activeElement?.classList.contains("text-box"));
      await page.keyboard.type("hai");
      const swatch = (/** @type {number} */ n) => page.locator(`.toolbar [title="Warna ${n}"]`);
      await swatch(2).click(); // loses the focus at once: the box stays open
      assert.equal(await page.locator(".text-box").inputValue(), "hai");
      assert.equal(await undoEnabled(page), false);
      await page.clock.runFor(250);
      await page.locator(".text-box").focus();
      await swatch(3).click();
      assert.equal(await page.locator(".text-box").count(), 0);
      assert.equal(await undoEnabled(page), true);
    });
  });

  it("undoes and redoes with the keys and the buttons", async () => {
    await withOverlay({}, async (page) => {
      await drag(page, [
        [100, 100],
        [500, 400],
      ]);
      await drag(page, [
        [150, 150],
        [250, 250],
      ]);
      const redo = page.locator('.toolbar [aria-label="Redo"]');
      await page.keyboard.press("Control+z");
      assert.deepEqual([await undoEnabled(page), await redo.isEnabled()], [false, true]);
      await page.keyboard.press("Control+Shift+z");
      assert.deepEqual([await undoEnabled(page), await redo.isEnabled()], [true, false]);
      await page.locator('.toolbar [aria-label="Undo"]').click();
      await page.keyboard.press("Control+y");
      assert.equal(await undoEnabled(page), true);
    });
  });
});

describe("start-up and commit failures", () => {
  it("shows a failed frame info in the toast and still reports ready", async () => {
    await withOverlay({ fail: { frame_info: "tidak ada sesi" } }, async (page, o) => {
      assert.equal(await page.locator(".toast-err").textContent(), "Terjadi kesalahan — tidak ada sesi");
      o.handlers.capture_cancel = () => {
        throw fail({ code: "Internal", message: "sesi sudah ditutup" });
      };
      await page.keyboard.press("Escape");
      await o.waitForCalls("capture_cancel");
      await o.waitForAnswers(await o.answers()); // the answer has landed
      assert.equal(
        await page.locator(".toast-err").textContent(),
        "Terjadi kesalahan — tidak ada sesi",
        "a failed cancel is ignored",
      );
    });
  });

  it("shows a frame that cannot be loaded in the toast", async () => {
    // Not there at all, and pixels that do not fill the size the frame's info gives.
    for (const frame of /** @type {(true | "short")[]} */ ([true, "short"])) {
      await withOverlay(
        { fail: { frame } },
        async (page) => {
          assert.equal(
            await page.locator(".toast-err").textContent(),
            "gambar layar tidak dapat dimuat",
            String(frame),
          );
        },
        { quiet: false }, // the failed request is logged
      );
    }
  });

  it("clears busy after a failed commit so that the user can try again", async () => {
    const fail = { capture_commit: { code: "Capture", message: "sesi tangkapan sudah berakhir" } };
    await withOverlay({ fail, mode: "fullscreen" }, async (page, o) => {
      const { headers } = await commitAndRead(o, "Control+s");
      assert.equal(headers["x-action"], "save");
      await page.locator(".toast-err").waitFor();
      assert.equal(await page.locator(".toast-err").textContent(), "Terjadi kesalahan — sesi tangkapan sudah berakhir");
      assert.equal(await page.locator('.toolbar [title="Copy (Enter)"]').isEnabled(), true);
      o.handlers.capture_commit = () => null;
      await commitAndRead(o);
      assert.equal(o.callsOf("capture_commit").length, 2);
    });
  });
});

describe("redaction", () => {
  // A frame with a "card number" in it: dark bars like digits on a white card, inside the grey frame.
  const BAR = [10, 10, 10, 255];
  const CARD = [255, 255, 255, 255];
  const textFrame = () =>
    encodePng(1200, 700, (x, y) => {
      if (x < 180 || x >= 440 || y < 190 || y >= 270) return FRAME_GREY;
      return y >= 205 && y < 245 && x % 14 < 6 ? BAR : CARD;
    });
  /**
   * Selects an area, picks the tool by its keys, and drags it over the secret.
   * @param {Page} page
   * @param {string[]} keys
   * @param {[number, number][]} box the drag over the secret, in CSS px
   */
  async function coverSecret(page, keys, box) {
    await drag(page, [
      [100, 100],
      [500, 400],
    ]);
    for (const k of keys) await page.keyboard.press(k);
    await drag(page, box);
  }

  it("redact fills the area with the chosen colour: none of the frame's pixels are left in it", async () => {
    const frame = textFrame();
    const before = decodePng(frame);
    await withOverlay({ frame }, async (page, o) => {
      await coverSecret(
        page,
        ["k", "7"],
        [
          [200, 200],
          [300, 240],
          [400, 260],
        ],
      );
      const img = decodePng((await commitAndRead(o)).png);
      // The area is image x 100..300, y 100..160; every pixel is the fill, none is the frame's.
      for (let y = 100; y < 160; y++)
        for (let x = 100; x < 300; x++) {
          assert.deepEqual(img.at(x, y).slice(0, 3), BLACK, `fill at ${x},${y}`);
          assert.notDeepEqual(img.at(x, y), before.at(x + 100, y + 100), `frame pixel left at ${x},${y}`);
        }
      assert.ok(near(img.at(100, 99), CARD, 3) && near(img.at(300, 130), CARD, 3), "only the area");
    });
  });

  it("pixelates text in blocks as tall as the text, each moved by noise, and differently each time", async () => {
    /** @returns {Promise<Picture>} */
    const pixelated = async () => {
      /** @type {Picture | null} */
      let out = null;
      await withOverlay({ frame: textFrame() }, async (page, o) => {
        await coverSecret(
          page,
          ["b"],
          [
            [200, 200],
            [300, 230],
            [420, 248],
          ],
        );
        out = decodePng((await commitAndRead(o)).png);
      });
      return /** @type {Picture} */ (/** @type {unknown} */ (out));
    };
    const first = await pixelated();
    const second = await pixelated();
    // The area: image x 100..320, y 100..148 (48 px tall): blocks of 36 px.
    const distinct = new Set();
    let differing = 0;
    for (let y = 100; y < 148; y++)
      for (let x = 100; x < 320; x++) {
        const p = first.at(x, y);
        distinct.add(p.join());
        if (p.join() !== second.at(x, y).join()) differing++;
        // No pixel keeps the white or the black of the text.
        assert.ok(!near(p, CARD, 4) && !near(p, BAR, 4), `text colour kept at ${x},${y}: ${p}`);
      }
    assert.ok(distinct.size <= 12, `${distinct.size} colours: blocks are about 36 px`);
    assert.ok(differing > 0, "the noise differs between two exports of the same area");
  });

  it("gives a blur opened again the same blocks and noise, pixel for pixel, from its seed", async () => {
    const frame = textFrame();
    /** @type {{ png: Buffer, document: any }} */
    let first = /** @type {any} */ (null);
    await withOverlay({ frame }, async (page, o) => {
      await coverSecret(
        page,
        ["b"],
        [
          [200, 200],
          [420, 248],
        ],
      );
      first = await commitAndRead(o);
    });
    const blur = first.document.annotations[0];
    assert.equal(blur.type, "blur");
    assert.match(blur.seed, /^[0-9a-f]{32}$/);
    const edit = { clipId: 1, placed: first.document.source, document: first.document, notice: null };
    await withOverlay({ frame, edit }, async (page, o) => {
      await page.waitForFunction(() => document.querySelector(".toolbar"));
      const again = await commitAndRead(o);
      assert.equal(again.document.annotations[0].seed, blur.seed, "the seed is kept");
      const a = decodePng(first.png);
      const b = decodePng(again.png);
      assert.deepEqual([b.width, b.height], [a.width, a.height]);
      for (let y = 0; y < a.height; y++)
        for (let x = 0; x < a.width; x++) assert.deepEqual(b.at(x, y), a.at(x, y), `pixel ${x},${y}`);
    });
  });
});

describe("toolbar on every screen", () => {
  // Window sizes in CSS pixels of common screens at their usual scale.
  const SCREENS = [
    { name: "1280×800 at 150 %", viewport: { width: 853, height: 533 }, scale: 1.5, stacked: true },
    { name: "1080×1920 at 125 %", viewport: { width: 864, height: 1536 }, scale: 1.25, stacked: true },
    { name: "1920×1080 at 100 %", viewport: { width: 1920, height: 1080 }, scale: 1, stacked: false },
  ];
  for (const screen of SCREENS) {
    it(`keeps every control inside the window on ${screen.name}`, async () => {
      await withOverlay({ viewport: screen.viewport, scale: screen.scale, mode: "fullscreen" }, async (page, o) => {
        const { width: W, height: H } = screen.viewport;
        const inside = async () => {
          const boxes = await page.$$eval(".toolbar button", (bs) =>
            bs.map((b) => {
              const r = b.getBoundingClientRect();
              return {
                name: b.getAttribute("aria-label") ?? b.textContent,
                l: r.left,
                t: r.top,
                r: r.right,
                b: r.bottom,
              };
            }),
          );
          assert.equal(boxes.length, 29);
          for (const b of boxes)
            assert.ok(b.l >= 8 && b.t >= 8 && b.r <= W - 8 && b.b <= H - 8, `${b.name} at ${JSON.stringify(b)}`);
        };
        // The whole window selected: the toolbar sits inside the selection near its bottom edge.
        await inside();
        let bar = await page.locator(".toolbar").boundingBox();
        assert.ok(bar);
        assert.equal(Math.round(bar.y + bar.height), H - 12);
        assert.equal(bar.x, 8);
        assert.equal(bar.height > 60, screen.stacked, `two rows: ${bar.height}`);
        // The selection shrunk by its bottom right handle: the toolbar goes below it.
        await drag(page, [
          [W - 1, H - 1],
          [W / 2, H / 2],
          [300, 200],
        ]);
        assert.equal(await badge(page), `${Math.round(300 * screen.scale)} × ${Math.round(200 * screen.scale)}`);
        await inside();
        bar = await page.locator(".toolbar").boundingBox();
        assert.ok(bar);
        assert.deepEqual([bar.x, bar.y], [8, 212]);
        // Each of its buttons can be pressed where it is drawn.
        await page.locator('.toolbar [title="Copy (Enter)"]').click();
        await o.waitForCalls("capture_commit");
      });
    });
  }
});

describe("keyboard on the toolbar", () => {
  it("lets Enter and Space press a focused button, and copies with Enter when no control has the focus", async () => {
    await withOverlay({ mode: "fullscreen" }, async (page, o) => {
      const tool = (/** @type {string} */ id) => page.locator(`.toolbar [data-tool="${id}"]`);
      await tool("rect").focus();
      await page.keyboard.press("Enter");
      assert.equal(await tool("rect").getAttribute("aria-pressed"), "true");
      await tool("ellipse").focus();
      await page.keyboard.press("Space");
      assert.equal(await tool("ellipse").getAttribute("aria-pressed"), "true");
      assert.deepEqual(o.callsOf("capture_commit"), [], "no copy while a button has the focus");
      // A button pressed with the mouse does not keep the focus: Enter copies afterwards.
      await tool("line").click();
      assert.equal(await page.evaluate(() => document.activeElement === document.body), true);
      const { headers } = await commitAndRead(o, "Enter");
      assert.equal(headers["x-action"], "copy");
    });
  });
});

describe("key panel", () => {
  it("shows the overlay's keys on the first three openings, lets the pointer through, and fades away", async () => {
    const o = await openOverlay(browser, server.origin);
    try {
      const { page } = o;
      /** @type {boolean[]} */
      const shown = [];
      for (let opening = 1; opening <= 4; opening++) {
        if (opening > 1) {
          await page.reload();
          await o.waitForCalls("window_ready", opening);
        }
        // The frame info, window_ready and the key panel's turn answered, and the page drawn once more
        // after that.
        await page.waitForFunction(() => window.__vornicAnswered >= 3);
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        shown.push(await page.evaluate(() => !!document.querySelector(".key-hint")));
        if (opening === 1) {
          await page.waitForSelector(".key-hint");
          const text = (await page.textContent(".key-hint")) ?? "";
          for (const part of ["Seret untuk memilih area", "Enter", "Copy", "Esc", "Batal", "Simpan ke file"])
            assert.ok(text.includes(part), `the panel names ${part}: ${text}`);
          assert.equal(await page.$eval(".key-hint", (e) => getComputedStyle(e).pointerEvents), "none");
          // A drag that starts under the panel still selects.
          const r = await page.$eval(".key-hint", (e) => e.getBoundingClientRect().toJSON());
          await drag(page, [
            [r.x + 10, r.y + 10],
            [r.x + 110, r.y - 90],
          ]);
          await page.waitForSelector(".size-badge");
          // Gone by itself after its few seconds.
          await page.waitForSelector(".key-hint", { state: "detached", timeout: 15000 });
        }
      }
      assert.deepEqual(shown, [true, true, true, false]);
    } finally {
      await o.context.close();
    }
  });
});

describe("states that must not mislead", () => {
  it("says how to leave when the frame cannot be shown, and the toast can be closed", async () => {
    await withOverlay(
      { fail: { frame: true } },
      async (page, o) => {
        const note = page.locator(".no-frame");
        assert.equal(await note.textContent(), "Layar tidak dapat ditampilkan. TekanEscuntuk keluar.");
        assert.equal(await note.isVisible(), true);
        await page.locator(".toast-err").getByRole("button", { name: "Tutup" }).click();
        assert.equal(await page.locator(".toast-err").count(), 0);
        await page.keyboard.press("Escape");
        await o.waitForCalls("capture_cancel");
      },
      { quiet: false }, // the failed image request is logged
    );
  });
});

describe("text box", () => {
  it("grows with its text, wraps at the selection's edge and is committed with the lines and shadow it showed", async () => {
    await withOverlay({}, async (page, o) => {
      await drag(page, [
        [100, 100],
        [500, 400],
      ]);
      await page.keyboard.press("t");
      await click(page, 300, 150);
      await page.waitForFunction(() => document.activeElement?.classList.contains("text-box"));
      const text = "Rapat tim produk dipindah ke Kamis jam sepuluh pagi";
      await page.keyboard.type(text);
      const box = await page.locator(".text-box").evaluate((e) => {
        const r = e.getBoundingClientRect();
        const s = getComputedStyle(e);
        return {
          right: r.right,
          height: r.height,
          lineHeight: parseFloat(s.lineHeight),
          hidden: e.scrollHeight > e.clientHeight || e.scrollWidth > e.clientWidth,
          shadow: s.textShadow,
        };
      });
      assert.ok(box.right <= 500, `the box ends at the selection's edge: ${box.right}`);
      assert.equal(box.hidden, false, "nothing typed is out of sight");
      const lines = Math.round(box.height / box.lineHeight);
      assert.ok(lines >= 2, `wrapped into ${lines} lines`);
      assert.equal(box.shadow, "rgb(0, 0, 0) 2px 2px 0px");
      await page.keyboard.press("Enter");
      const img = decodePng((await commitAndRead(o)).png);
      // Red text rows: as many lines as the box showed, all inside the picture's width.
      const red = bbox(img, (p) => near(p, RED, 30));
      assert.ok(red.x1 < img.width - 1, `text ends inside: ${red.x1}`);
      const rows = new Set();
      for (let y = red.y0; y <= red.y1; y++)
        for (let x = 200; x < img.width; x++)
          if (near(img.at(x, y), RED, 30)) rows.add(Math.floor((y - 50) / (24 * 1.2)));
      assert.equal(rows.size, lines);
      // The hard shadow: black 2 px right of the text.
      assert.ok(bbox(img, (p) => near(p, BLACK, 10)).x1 >= red.x1 + 1);
    });
  });
});

describe("copy the text of the selection", () => {
  it("sends the drawn selection with the text action from its toolbar button", async () => {
    await withOverlay({ mode: "fullscreen" }, async (page, o) => {
      await page.locator('.toolbar [aria-label="Copy teks"]').click();
      await o.waitForCalls("capture_commit");
      const last = o.callsOf("capture_commit").at(-1);
      assert.equal(last?.headers["x-action"], "text");
      assert.ok(last?.body && decodePng(last.body).width > 0, "the selection's picture goes with it");
    });
  });
});
