// The history popup against a recording mock core.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { accessibility, fail, launch, openPage, serveDist, serveVornic, settled } from "./harness.mjs";
import { item } from "./fixtures.mjs";
import { encodePng } from "./png.mjs";

/** @typedef {import("./fixtures.mjs").ClipItem} ClipItem */
/** @typedef {import("./harness.mjs").Core} Core */
/** @typedef {import("playwright-core").Page} Page */

const NOW = Date.UTC(2026, 5, 1, 12, 0, 0);
const HOUR = 3_600_000;

/** @type {Awaited<ReturnType<typeof serveDist>>} */
let server;
/** @type {import("playwright-core").Browser} */
let browser;
/** @type {import("playwright-core").BrowserContext} */
let context;
before(async () => {
  server = await serveDist();
  browser = await launch();
  context = await browser.newContext({ viewport: { width: 380, height: 480 } });
});
after(async () => {
  await browser?.close();
  await server?.close();
});

/**
 * A text clip used a second ago, with `extra` fields on top.
 * @param {number} id
 * @param {Partial<ClipItem>} [extra]
 * @returns {ClipItem}
 */
const clip = (id, extra = {}) =>
  item({ id, kind: "text", preview: `clip ${id}`, pinned: false, lastUsedAt: NOW - 1000, ...extra });

/** A pinned 800×600 picture from Paint, used 36 hours ago. */
const PINNED_PICTURE = /** @type {const} */ ({
  kind: "image",
  preview: "",
  width: 800,
  height: 600,
  sourceApp: "Paint.EXE",
  pinned: true,
  lastUsedAt: NOW - 36 * HOUR,
});

/**
 * A mock history store that answers history_list by substring and supports pin and delete.
 * @param {ClipItem[]} initial
 */
function store(initial) {
  let items = initial.map((c) => ({ ...c }));
  const order = () => [...items.filter((c) => c.pinned), ...items.filter((c) => !c.pinned)];
  return {
    get items() {
      return items;
    },
    set items(v) {
      items = v;
    },
    /** @type {Core} */
    core: {
      history_list: ({ query }) => order().filter((c) => query === null || c.preview.includes(query)),
      history_set_pinned: ({ id, pinned }) => {
        const found = items.find((c) => c.id === id);
        if (found) found.pinned = pinned;
      },
      history_delete: ({ id }) => {
        items = items.filter((c) => c.id !== id);
      },
    },
  };
}

/**
 * Opens the popup against `core` and waits until it has said it is ready.
 * @param {Core} core
 * @param {{ thumbs?: (id: number) => Buffer | null }} [opts] thumbnails served by id (none: all fail)
 */
async function open(core, { thumbs } = {}) {
  const p = await openPage(context, server.origin, "popup", core, {
    beforeLoad: async (page) => {
      await page.clock.setFixedTime(NOW);
      if (thumbs) await serveVornic(page, (path) => thumbs(Number(path.replace(/^thumb\//, ""))));
    },
  });
  await p.waitForCalls("window_ready");
  return p;
}

/** @param {Page} page */
const rowTexts = (page) => page.$$eval(".clip .preview", (els) => els.map((e) => e.textContent));
/** @param {Page} page */
const selectedId = (page) => page.$eval(".clip.sel", (e) => Number(/** @type {HTMLElement} */ (e).dataset.id));

describe("popup start", () => {
  it("loads with a null query, asks for a skipped copy, focuses the search box and then says it is ready, once", async () => {
    const { page, calls } = await open(store([clip(1), clip(2)]).core);
    assert.deepEqual(
      calls.map((c) => [c.command, c.args]),
      [
        ["history_list", { query: null, offset: 0, limit: 200 }],
        ["history_skipped", {}],
        ["window_ready", {}],
      ],
    );
    assert.equal(await page.evaluate(() => document.activeElement?.className), "search-input");
    assert.equal(await page.getAttribute(".search-input", "placeholder"), "Cari clipboard…");
    assert.equal(await selectedId(page), 1);
    assert.deepEqual(await page.$$eval(".clip .kbd", (k) => k.map((e) => e.textContent)), ["1", "2"]);
    assert.deepEqual(await page.$$eval(".footer .hint", (h) => h.map((e) => e.textContent)), [
      "Enterpaste",
      "⇧ Entercopy",
      "Ctrl Ppin",
      "Delhapus",
    ]);
  });

  it("still says it is ready after a failed first load and shows only the error, as a string comes", async () => {
    const { page, callsOf } = await open({
      history_list: () => {
        throw fail("bad argument: limit");
      },
    });
    assert.equal(callsOf("window_ready").length, 1);
    assert.equal(await page.textContent(".error"), "Terjadi kesalahan — bad argument: limit");
    // Nothing is known about the history: no claim that it is empty.
    assert.equal(await page.locator(".empty, .clip").count(), 0);
  });

  it("shows the message of an error object, and drops the banner at the next good load", async () => {
    let broken = true;
    const { page, emit } = await open({
      history_list: () => {
        if (broken) throw fail({ code: "db", message: "database error: locked" });
        return [clip(1)];
      },
    });
    assert.equal(await page.textContent(".error"), "Riwayat tidak dapat dibaca atau ditulis — database error: locked");
    broken = false;
    await emit("history:changed", { reason: "new" });
    await page.waitForSelector(".error", { state: "detached" });
    assert.deepEqual(await rowTexts(page), ["clip 1"]);
  });

  it("tells of a copy left out for its size in the status line before it is shown, and only then", async () => {
    const skips = [
      { kind: "text", size: 2_500_000, limit: 1_048_576, at: NOW - 5 * 60_000 },
      { kind: "image", size: 1025, limit: 1024, at: NOW },
    ];
    for (const skip of skips) {
      const { page } = await open({ ...store([clip(1)]).core, history_skipped: () => skip });
      // Drawn by the time the page says it is ready: the window appears with it.
      assert.equal(await page.getByRole("status").count(), 1);
      const told = await page.textContent(".status");
      if (skip.kind === "text")
        assert.equal(
          told,
          "Salinan terakhir tidak disimpan (5 mnt lalu): teks 2,4 MB lebih besar dari batas 1 MB. " +
            "Batasnya bisa diubah di Settings › History.",
        );
      // Sizes that would round alike are told in bytes.
      else assert.match(told ?? "", /: gambar 1\.025 byte lebih besar dari batas 1\.024 byte\. /);
      await page.close();
    }
    const gone = () => {
      throw fail("the application is shutting down");
    };
    for (const answer of [() => null, gone]) {
      const { page } = await open({ ...store([clip(1)]).core, history_skipped: answer });
      assert.equal(await page.locator(".status").count(), 0);
      assert.deepEqual(await rowTexts(page), ["clip 1"]);
      await page.close();
    }
  });
});

describe("popup keyboard", () => {
  it("keeps the first position when arrows hit an empty list, so the first row is selected once items arrive", async () => {
    const s = store([]);
    const { page, emit, waitForCalls } = await open(s.core);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowUp");
    await page.keyboard.press("ArrowDown");
    s.items = [clip(1), clip(2), clip(3)];
    await emit("history:changed", {});
    await waitForCalls("history_list", 2);
    await page.waitForSelector(".clip.sel");
    assert.equal(await selectedId(page), 1);
    for (let i = 0; i < 5; i++) await page.keyboard.press("ArrowDown");
    assert.equal(await selectedId(page), 3);
    await page.keyboard.press("ArrowUp");
    assert.equal(await selectedId(page), 2);
  });

  it("searches on every keystroke, shows the no-match state, and Escape clears then closes", async () => {
    const { page, calls, callsOf, waitForCalls } = await open(
      store([clip(1, { preview: "apel" }), clip(2, { preview: "jeruk" })]).core,
    );
    await page.keyboard.press("ArrowDown");
    await page.keyboard.type("zz");
    await page.waitForSelector(".empty");
    assert.deepEqual(
      callsOf("history_list").map((c) => c.args.query),
      [null, "z", "zz"],
    );
    assert.equal(await page.textContent(".empty-card"), "Tidak ada yang cocok.Coba kata kunci lain.");
    await page.keyboard.press("Escape");
    await page.waitForSelector(".clip");
    assert.equal(await page.inputValue(".search-input"), "");
    assert.equal(callsOf("history_list").at(-1)?.args.query, null);
    assert.deepEqual(await rowTexts(page), ["apel", "jeruk"]);
    assert.equal(await selectedId(page), 1);
    assert.equal(callsOf("popup_close").length, 0);
    await page.keyboard.press("Escape");
    await waitForCalls("popup_close");
    assert.deepEqual(
      callsOf("popup_close").map((c) => c.args),
      [{}],
    );
    assert.equal(calls.filter((c) => c.command === "history_list").length, 4);
  });

  it("activates with Enter, Shift+Enter, Ctrl+Enter and Ctrl+digit, and ignores a digit past the list", async () => {
    const { page, callsOf, waitForCalls } = await open(store([clip(1), clip(2), clip(3)]).core);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await page.keyboard.press("Shift+Enter");
    await page.keyboard.press("Control+Enter");
    await page.keyboard.press("Control+3");
    await page.keyboard.press("Control+9");
    await page.keyboard.press("Control+1");
    await waitForCalls("history_activate", 5);
    assert.deepEqual(
      callsOf("history_activate").map((c) => c.args),
      [
        { id: 2, mode: "paste" },
        { id: 2, mode: "copy" },
        { id: 2, mode: "paste" },
        { id: 3, mode: "paste" },
        { id: 1, mode: "paste" },
      ],
    );
    assert.equal(await page.inputValue(".search-input"), "", "suppressed keys type nothing");
    assert.equal(callsOf("history_list").length, 1, "activation does not reload");
  });

  it("keeps a pinned item selected although the core moves it to the top", async () => {
    const { page, callsOf, waitForCalls } = await open(store([clip(1), clip(2), clip(3)]).core);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Control+p");
    await waitForCalls("history_list", 2);
    await page.waitForFunction(() => document.querySelector(".clip")?.getAttribute("data-id") === "3");
    assert.deepEqual(
      callsOf("history_set_pinned").map((c) => c.args),
      [{ id: 3, pinned: true }],
    );
    assert.equal(await selectedId(page), 3);
    assert.equal(await page.$eval(".clip.sel .badge", (b) => b.textContent), "PIN");
    await page.keyboard.press("Control+P");
    await waitForCalls("history_list", 3);
    await page.waitForFunction(() => document.querySelector(".clip")?.getAttribute("data-id") === "1");
    assert.deepEqual(callsOf("history_set_pinned").at(-1)?.args, { id: 3, pinned: false });
    assert.equal(await selectedId(page), 3);
  });

  it("deletes with Delete while typing, and after deleting the last row selects the new last row", async () => {
    const s = store([clip(1, { preview: "a1" }), clip(2, { preview: "a2" }), clip(3, { preview: "a3" })]);
    const { page, callsOf, waitForCalls } = await open(s.core);
    await page.keyboard.type("a");
    await waitForCalls("history_list", 2);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Delete");
    await waitForCalls("history_list", 3);
    await page.waitForFunction(() => document.querySelectorAll(".clip").length === 2);
    assert.deepEqual(
      callsOf("history_delete").map((c) => c.args),
      [{ id: 3 }],
    );
    assert.equal(await page.inputValue(".search-input"), "a", "the caret was at the end: nothing to delete in the box");
    assert.equal(await selectedId(page), 2);
    await page.keyboard.press("Delete");
    await page.waitForFunction(() => document.querySelectorAll(".clip").length === 1);
    assert.equal(await selectedId(page), 1);
  });

  it("shows a failed pin or delete in the banner and keeps the list without reloading", async () => {
    const { page, callsOf } = await open({
      ...store([clip(1), clip(2)]).core,
      history_delete: () => {
        throw fail({ code: "not_found", message: "clip not found" });
      },
      history_set_pinned: () => {
        throw fail("bad argument: pinned");
      },
    });
    await page.keyboard.press("Delete");
    await page.waitForSelector(".error");
    assert.equal(await page.textContent(".error"), "Tidak ditemukan — clip not found");
    await page.keyboard.press("Control+p");
    await page.waitForFunction(
      () => document.querySelector(".error")?.textContent === "Terjadi kesalahan — bad argument: pinned",
    );
    assert.equal(callsOf("history_list").length, 1);
    assert.deepEqual(await rowTexts(page), ["clip 1", "clip 2"]);
  });
});

describe("popup rows", () => {
  it("draws each kind with its meta line, suffixes and relative times", async () => {
    const items = [
      clip(1, {
        kind: "files",
        preview: "a.txt",
        fileCount: 1,
        lastUsedAt: NOW - 24 * HOUR,
        sourceApp: "explorer.exe",
      }),
      clip(2, { kind: "files", preview: "b.txt", fileCount: 3, lastUsedAt: NOW - 35 * HOUR }),
      clip(3, PINNED_PICTURE),
      clip(4, { kind: "image", preview: "", lastUsedAt: NOW - 90_000 }),
      clip(5, { preview: " https://example.org/x ", lastUsedAt: NOW - 59.5 * 60_000, sourceApp: "" }),
    ];
    const { page } = await open({ history_list: () => items });
    const rows = await page.$$eval(".clip", (els) =>
      els.map((e) => ({
        preview: e.querySelector(".preview")?.textContent ?? null,
        meta: e.querySelector(".meta")?.textContent,
        thumb: e.querySelector("img.thumb")?.getAttribute("src") ?? null,
        lazy: e.querySelector("img.thumb")?.getAttribute("loading") ?? null,
        icon: e.querySelector("svg.kind")?.getAttribute("class") ?? "",
      })),
    );
    assert.deepEqual(
      rows.map((r) => [r.preview, r.meta, r.thumb]),
      [
        ["a.txt", "kemarin·explorer", null],
        ["b.txt +2 lainnya", "kemarin", null],
        [null, "2 hari lalu·800×600·PaintPIN", "vornic://localhost/thumb%2F3"],
        [null, "2 mnt lalu", "vornic://localhost/thumb%2F4"],
        [" https://example.org/x ", "1 jam lalu", null],
      ],
    );
    assert.equal(rows[2].lazy, "lazy");
    const icons = rows.map((r) => r.icon.match(/lucide-([a-z-]+)/g)?.find((c) => c !== "lucide-icon"));
    assert.deepEqual(icons, ["lucide-file", "lucide-file", "lucide-image", "lucide-image", "lucide-link"]);
  });

  it("shows a text kept with its HTML as its plain text, marked HTML", async () => {
    const items = [
      clip(1, { preview: "tebal tautan", hasHtml: true, sourceApp: "chromium", pinned: true }),
      clip(2, { preview: "polos", sourceApp: "xterm" }),
    ];
    const { page } = await open({ history_list: () => items });
    const rows = await page.$$eval(".clip", (els) =>
      els.map((e) => [
        e.querySelector(".preview")?.textContent,
        [...e.querySelectorAll(".meta .badge")].map((b) => b.textContent),
      ]),
    );
    assert.deepEqual(rows, [
      ["tebal tautan", ["HTML", "PIN"]],
      ["polos", []],
    ]);
  });

  it("renders clip text as text, never as markup", async () => {
    const evil = '<img src=x onerror="window.__pwned=1"><b>bold</b>';
    const { page } = await open({ history_list: () => [clip(1, { preview: evil, sourceApp: "<i>app</i>.exe" })] });
    assert.equal(await page.textContent(".clip .preview"), evil);
    assert.equal(await page.$$eval(".clip b, .clip i, .clip img", (els) => els.length), 0);
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
    assert.match(String(await page.textContent(".clip .meta")), /<i>app<\/i>/);
  });

  it("selects on click and pastes on double click, keeping the caret in the search box", async () => {
    const { page, callsOf, waitForCalls } = await open(store([clip(1), clip(2), clip(3)]).core);
    await page.click('.clip[data-id="3"]');
    assert.equal(await selectedId(page), 3);
    await page.dblclick('.clip[data-id="2"]');
    await waitForCalls("history_activate");
    assert.deepEqual(
      callsOf("history_activate").map((c) => c.args),
      [{ id: 2, mode: "paste" }],
    );
    assert.equal(await page.evaluate(() => document.activeElement?.className), "search-input");
    await page.evaluate(() => /** @type {HTMLElement} */ (document.activeElement).blur());
    await page.keyboard.type("ab");
    assert.equal(await page.inputValue(".search-input"), "ab", "typing after the focus left still searches");
  });

  it("scrolls the selected row into view and shows keycaps on the first nine rows only", async () => {
    const many = Array.from({ length: 15 }, (_, i) => clip(i + 1));
    const { page } = await open({ history_list: () => many });
    assert.equal(await page.$$eval(".clip .kbd", (k) => k.length), 9);
    // The selected row is lifted 2 px and casts a 4 px shadow; both stay inside the list.
    const inView = async () => {
      await settled(page);
      return page.$eval(".clip.sel", (row) => {
        const list = /** @type {HTMLElement} */ (row.closest(".list")).getBoundingClientRect();
        const r = row.getBoundingClientRect();
        return { top: r.top - list.top, bottom: list.bottom - (r.bottom + 2) };
      });
    };
    for (let i = 0; i < 14; i++) await page.keyboard.press("ArrowDown");
    const down = await inView();
    assert.ok(down.top >= 0 && down.bottom >= 0, `at the bottom: ${JSON.stringify(down)}`);
    for (let i = 0; i < 10; i++) await page.keyboard.press("ArrowUp");
    const up = await inView();
    assert.ok(up.top >= 0 && up.bottom >= 0, `scrolled up: ${JSON.stringify(up)}`);
  });

  it("draws a long list a screenful at a time and still reaches its last clip by keys and by scrolling", async () => {
    const many = Array.from({ length: 200 }, (_, i) => clip(i + 1));
    const { page } = await open({ history_list: () => many });
    const drawn = () => page.locator(".clip").count();
    const first = await drawn();
    assert.ok(first < 60, "not all 200 rows are drawn at once");
    await page.locator(".list").evaluate((l) => l.scrollTo(0, l.scrollHeight));
    await page.waitForFunction((n) => document.querySelectorAll(".clip").length > n, first);
    for (let i = 0; i < 199; i++) await page.keyboard.press("ArrowDown");
    assert.equal(await selectedId(page), 200);
    const sel = page.locator(".clip.sel");
    assert.deepEqual([await sel.getAttribute("aria-posinset"), await sel.getAttribute("aria-setsize")], ["200", "200"]);
    // A new search starts again from the top with a screenful.
    await page.keyboard.type("clip");
    await page.waitForFunction(() => document.querySelector(".clip.sel")?.getAttribute("data-id") === "1");
    assert.ok((await drawn()) < 60);
  });
});

describe("popup for keyboard and screen reader users", () => {
  it("names the search box, exposes the list as a list box and follows the selection", async () => {
    const items = [clip(1, { preview: "alpha" }), clip(2, PINNED_PICTURE), clip(3, { preview: "gamma" })];
    const { page } = await open({ history_list: () => items });
    const search = page.getByRole("combobox", { name: "Cari clipboard" });
    assert.equal(await search.count(), 1, "the search box is named for what it does, not by its keycap");
    const listbox = page.getByRole("listbox", { name: "History clipboard" });
    assert.equal(await listbox.getByRole("option").count(), 3);
    const current = async () => {
      const id = await search.getAttribute("aria-activedescendant");
      const option = await accessibility(page, `#${id}`);
      return { id, option };
    };
    let c = await current();
    assert.equal(c.id, "clip-1");
    assert.deepEqual([c.option.role, c.option.name, c.option.states.selected], ["option", "alpha baru saja", true]);
    await page.keyboard.press("ArrowDown");
    c = await current();
    assert.equal(c.id, "clip-2");
    assert.deepEqual([c.option.name, c.option.description], ["Gambar 800×600", "800×600, Paint, 2 hari lalu, di-pin"]);
    assert.equal(await page.getByRole("option", { selected: true }).getAttribute("data-id"), "2");
    assert.equal((await accessibility(page, "#clip-1")).states.selected, false);
  });

  it("keeps Tab in the search box, where every key of the popup works", async () => {
    const { page, callsOf, waitForCalls } = await open(store([clip(1), clip(2)]).core);
    await page.keyboard.press("Tab");
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement?.className), "search-input");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await waitForCalls("history_activate");
    assert.deepEqual(callsOf("history_activate")[0].args, { id: 2, mode: "paste" });
  });
});

describe("popup with broken and extreme data", () => {
  const TALL = encodePng(40, 800, () => [82, 148, 255, 255]);

  it("shows a neutral box with the picture icon for a thumbnail that fails, and fits a tall one in a square", async () => {
    const items = [
      clip(1, { kind: "image", preview: "", width: 1920, height: 1080 }),
      clip(2, { kind: "image", preview: "", width: 40, height: 800 }),
    ];
    const { page } = await open({ history_list: () => items }, { thumbs: (id) => (id === 2 ? TALL : null) });
    await page.waitForSelector('.clip[data-id="1"] .thumb-box.broken');
    await page.waitForFunction(() => {
      const img = /** @type {HTMLImageElement | null} */ (document.querySelector('.clip[data-id="2"] img.thumb'));
      return !!img && img.complete && img.naturalWidth === 40;
    });
    const boxes = await page.$$eval(".clip", (rows) =>
      rows.map((row) => {
        const box = /** @type {HTMLElement} */ (row.querySelector(".thumb-box")).getBoundingClientRect();
        const body = /** @type {HTMLElement} */ (row.querySelector(".body")).getBoundingClientRect();
        const img = /** @type {HTMLElement} */ (row.querySelector("img.thumb"));
        const icon = row.querySelector(".thumb-box svg");
        return {
          w: Math.round(box.width),
          h: Math.round(box.height),
          bodyW: Math.round(body.width),
          imgShown: getComputedStyle(img).display !== "none",
          icon: icon ? [icon.getAttribute("class"), Math.round(icon.getBoundingClientRect().width)] : null,
          bg: getComputedStyle(/** @type {HTMLElement} */ (row.querySelector(".thumb-box"))).backgroundColor,
        };
      }),
    );
    // The failed one keeps its picture's shape (16:9 at 56 px high), not the body's width, and shows the icon.
    assert.deepEqual([boxes[0].w, boxes[0].h, boxes[0].imgShown], [100, 56, false]);
    assert.ok(boxes[0].w < boxes[0].bodyW / 2);
    assert.match(String(boxes[0].icon?.[0]), /lucide-image/);
    assert.equal(boxes[0].icon?.[1], 16);
    assert.equal(boxes[0].bg, "rgb(220, 235, 254)");
    // The tall one sits in a 56 px square instead of a sliver.
    assert.deepEqual([boxes[1].w, boxes[1].h, boxes[1].imgShown, boxes[1].icon], [56, 56, true, null]);
  });

  it("cuts a long file name in the middle so that its start and extension both show", async () => {
    const name = `${"Laporan keuangan triwulan ketiga ".repeat(6)}final.pdf`;
    const { page } = await open({
      history_list: () => [clip(1, { kind: "files", preview: name, fileCount: 2 })],
    });
    const preview = page.locator(".clip .preview");
    const text = String(await preview.textContent());
    assert.ok(text.startsWith("Laporan keuangan"), text);
    assert.ok(text.endsWith("final.pdf +1 lainnya"), text);
    assert.ok(text.includes("…"));
    assert.equal(await preview.getAttribute("title"), name, "the whole name on hover");
    const clipped = await preview.evaluate((e) => e.scrollHeight > e.clientHeight);
    assert.equal(clipped, false, "nothing of it is hidden by the three-line cut");
  });

  it("shows a right-to-left override and other hidden characters as marks, in the text's own order", async () => {
    const { page } = await open({
      history_list: () => [
        clip(1, { preview: "laporan_keuangan_\u202Efdp.exe" }),
        clip(2, {
          kind: "files",
          preview: "laporan_keuangan_\u202Efdp.exe",
          fileCount: 1,
          sourceApp: "\u202Eexe.rekolped",
        }),
        clip(3, { preview: "a\u0000b\u0007c\u200Fd\u2066e\uFEFFf\tg" }),
        clip(4, { preview: "مرحبا dunia" }),
      ],
    });
    const texts = await rowTexts(page);
    assert.deepEqual(texts.slice(0, 3), [
      "laporan_keuangan_⟨U+202E⟩fdp.exe",
      "laporan_keuangan_⟨U+202E⟩fdp.exe",
      "a⟨U+0000⟩b⟨U+0007⟩c⟨U+200F⟩d⟨U+2066⟩e⟨U+FEFF⟩f\tg",
    ]);
    assert.equal(await page.locator(".clip[data-id='2'] .app").textContent(), "·⟨U+202E⟩exe.rekolped");
    // Where each part of the name lands on the screen: "fdp" left of "exe", as the name is stored.
    const lefts = await page.$$eval(".clip .preview", (els) =>
      els.slice(0, 2).map((el) => {
        /** @param {string} part */
        const at = (part) => {
          const walk = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
          for (let n = walk.nextNode(); n; n = walk.nextNode()) {
            const i = String(n.textContent).indexOf(part);
            if (i < 0) continue;
            const range = document.createRange();
            range.setStart(n, i);
            range.setEnd(n, i + part.length);
            return range.getBoundingClientRect().left;
          }
          return NaN;
        };
        return { laporan: at("laporan"), fdp: at("fdp"), exe: at("exe") };
      }),
    );
    for (const l of lefts) assert.ok(l.laporan < l.fdp && l.fdp < l.exe, JSON.stringify(l));
    // Each preview takes its direction from its own text.
    const dirs = await page.$$eval(".clip .preview", (els) => els.map((e) => getComputedStyle(e).direction));
    assert.deepEqual([dirs[0], dirs[3]], ["ltr", "rtl"]);
  });

  it("keeps the list of the latest search when an older search answers last", async () => {
    /** @type {Map<string, () => void>} */
    const held = new Map();
    const all = [clip(1, { preview: "apel" }), clip(2, { preview: "apel merah" }), clip(3, { preview: "jeruk" })];
    const { page, waitForCalls, waitForAnswers, answers } = await open({
      history_list: async ({ query }) => {
        if (query === "a") await new Promise((resolve) => held.set(query, () => resolve(undefined)));
        return all.filter((c) => query === null || c.preview.includes(query));
      },
    });
    await page.keyboard.type("a");
    await waitForCalls("history_list", 2);
    await page.keyboard.type("pel m");
    await page.waitForFunction(() => document.querySelectorAll(".clip").length === 1);
    assert.deepEqual(await rowTexts(page), ["apel merah"]);
    const stale = held.get("a");
    assert.ok(stale);
    const answered = await answers();
    stale();
    await waitForAnswers(answered + 1);
    await page.keyboard.press("ArrowDown");
    assert.deepEqual(await rowTexts(page), ["apel merah"]);
    assert.equal(await page.inputValue(".search-input"), "apel m");
  });
});

describe("popup secrets", () => {
  it("shows a masked secret by its kind, reveals its text with Ctrl+R for a moment, and pastes it as any clip", async () => {
    const secret = clip(1, { preview: "token GitHub ••••a3f9", secretKind: "github" });
    const s = store([secret, clip(2)]);
    const { page, callsOf, waitForCalls } = await open({
      ...s.core,
      history_get_text: ({ id }) => (id === 1 ? "ghp_1a2B3c4D5e6F7g8H9i0JkLmNoPqRsTuVa3f9" : "clip 2"),
    });
    assert.deepEqual(await rowTexts(page), ["token GitHub ••••a3f9", "clip 2"]);
    // Ctrl+R on an ordinary clip asks for nothing.
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Control+r");
    await page.keyboard.press("ArrowUp");
    await page.keyboard.press("Control+r");
    await waitForCalls("history_get_text");
    assert.deepEqual(
      callsOf("history_get_text").map((c) => c.args),
      [{ id: 1 }],
    );
    await page.waitForSelector(".preview.secret.revealed");
    assert.equal(await page.textContent(".clip.sel .preview"), "ghp_1a2B3c4D5e6F7g8H9i0JkLmNoPqRsTuVa3f9");
    // Masked again after a few seconds.
    await page.waitForSelector(".preview.secret.revealed", { state: "detached", timeout: 10_000 });
    assert.equal(await page.textContent(".clip.sel .preview"), "token GitHub ••••a3f9");
    await page.keyboard.press("Enter");
    await waitForCalls("history_activate");
    assert.deepEqual(callsOf("history_activate").at(-1)?.args, { id: 1, mode: "paste" });
  });

  it("blurs a picture whose words hold a secret, names its kind under it, and shows it with Ctrl+R for a moment", async () => {
    const shot = clip(1, {
      kind: /** @type {const} */ ("image"),
      preview: "gambar: token GitHub ••••a3f9",
      secretKind: "github",
      width: 800,
      height: 600,
    });
    const plain = clip(2, { kind: /** @type {const} */ ("image"), preview: "", width: 800, height: 600 });
    const s = store([shot, plain]);
    const { page, waitForCalls } = await open({ ...s.core, history_get_text: () => "" });
    await page.waitForSelector(".clip .thumb-box");
    assert.equal(await page.locator(".thumb-box.masked").count(), 1);
    assert.equal(await page.textContent(".clip.sel .image-text.secret"), "gambar: token GitHub ••••a3f9");
    assert.equal(await page.locator('.clip[data-id="2"] .thumb-box.masked').count(), 0);
    await page.keyboard.press("Control+r");
    await waitForCalls("history_get_text");
    await page.waitForSelector(".thumb-box.masked", { state: "detached" });
    await page.waitForSelector(".clip.sel .thumb-box.masked", { timeout: 10_000 });
  });
});

describe("images and the words read from them", () => {
  it("shows under the thumbnail the line a search found, a QR code's link, or that the words are still being read", async () => {
    const picture = { kind: /** @type {const} */ ("image"), preview: "", width: 800, height: 600 };
    const items = [
      clip(1, { ...picture, textMatch: { in: "text", excerpt: "Tagihan listrik bulan Januari" }, code: "kode-1" }),
      clip(2, { ...picture, code: "https://contoh.example/bayar" }),
      clip(3, { ...picture, recognitionWaiting: true }),
      clip(4, { ...picture, code: "WIFI:S:rumah;;" }),
      clip(5, { ...picture, textMatch: { in: "code", excerpt: "WIFI:S:kantor;;" } }),
    ];
    const { page } = await open({ history_list: () => items });
    await page.waitForSelector('.clip[data-id="5"]');
    const shown = await page.$$eval(".clip", (rows) =>
      rows.map((r) => r.querySelector(".image-text, .image-waiting")?.textContent ?? null),
    );
    assert.deepEqual(shown, [
      "Tagihan listrik bulan Januari",
      "https://contoh.example/bayar",
      "Menunggu pengenalan teks…",
      null,
      "WIFI:S:kantor;;",
    ]);
  });
});

describe("pasting the words of a picture", () => {
  it("pastes a picture's words with Alt+Enter, names the key in the key bar only for such a picture", async () => {
    const picture = { kind: /** @type {const} */ ("image"), preview: "", width: 800, height: 600 };
    const items = [clip(1, { ...picture, textRead: true }), clip(2, { ...picture }), clip(3)];
    const { page, callsOf, waitForCalls } = await open({ history_list: () => items, history_activate: () => null });
    await page.waitForSelector('.clip[data-id="3"]');
    const hints = () => page.$$eval(".footer .hint", (els) => els.map((e) => e.textContent));
    assert.ok((await hints()).includes("Alt Enterteks"), String(await hints()));
    await page.keyboard.press("Alt+Enter");
    await waitForCalls("history_activate");
    assert.deepEqual(callsOf("history_activate")[0].args, { id: 1, mode: "text" });
    // A picture without words and a text have nothing of the kind: Alt+Enter does nothing there.
    for (const row of [2, 3]) {
      await page.keyboard.press("ArrowDown");
      await page.waitForSelector(`.clip[data-id="${row}"].sel`);
      assert.ok(!(await hints()).includes("Alt Enterteks"));
      await page.keyboard.press("Alt+Enter");
    }
    await page.keyboard.press("Enter");
    await waitForCalls("history_activate", 2);
    assert.deepEqual(
      callsOf("history_activate").map((c) => c.args),
      [
        { id: 1, mode: "text" },
        { id: 3, mode: "paste" },
      ],
    );
  });
});
