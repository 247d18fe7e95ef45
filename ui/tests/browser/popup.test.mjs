// The history popup against a recording mock core.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { fail, launch, openPage, serveDist } from "./harness.mjs";
import { sampleClips } from "./fixtures.mjs";

const NOW = Date.UTC(2026, 5, 1, 12, 0, 0);
const HOUR = 3_600_000;

let server, browser, context;
before(async () => {
  server = await serveDist();
  browser = await launch();
  context = await browser.newContext({ viewport: { width: 380, height: 480 } });
});
after(async () => {
  await browser?.close();
  await server?.close();
});

const clip = (id, extra = {}) => ({
  id,
  kind: "text",
  preview: `clip ${id}`,
  pinned: false,
  lastUsedAt: NOW - 1000,
  ...extra,
});

/** A mock history store that answers history_list by substring and supports pin and delete. */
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
    core: {
      history_list: ({ query }) => order().filter((c) => query === null || c.preview.includes(query)),
      history_set_pinned: ({ id, pinned }) => {
        items.find((c) => c.id === id).pinned = pinned;
      },
      history_delete: ({ id }) => {
        items = items.filter((c) => c.id !== id);
      },
    },
  };
}

async function open(core) {
  const p = await openPage(context, server.origin, "popup", core, {
    beforeLoad: (page) => page.clock.setFixedTime(NOW),
  });
  await p.waitForCalls("window_ready");
  return p;
}

const rowTexts = (page) => page.$$eval(".clip .preview", (els) => els.map((e) => e.textContent));
const selectedId = (page) => page.$eval(".clip.sel", (e) => Number(e.dataset.id));

describe("popup start", () => {
  it("loads with a null query, focuses the search box and then says it is ready, once", async () => {
    const { page, calls } = await open(store([clip(1), clip(2)]).core);
    assert.deepEqual(
      calls.map((c) => [c.command, c.args]),
      [
        ["history_list", { query: null, offset: 0, limit: 200 }],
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

  it("still says it is ready after a failed first load and shows a string error as it is", async () => {
    const { page, callsOf } = await open({
      history_list: () => {
        throw fail("bad argument: limit");
      },
    });
    assert.equal(callsOf("window_ready").length, 1);
    assert.equal(await page.textContent(".error"), "bad argument: limit");
    assert.equal(
      await page.textContent(".empty-card"),
      "Belum ada yang di-copy.Coba copy sesuatu, nanti muncul di sini.",
    );
  });

  it("shows the message of an error object, and drops the banner at the next good load", async () => {
    let broken = true;
    const { page, emit } = await open({
      history_list: () => {
        if (broken) throw fail({ code: "db", message: "database error: locked" });
        return [clip(1)];
      },
    });
    assert.equal(await page.textContent(".error"), "database error: locked");
    broken = false;
    await emit("history:changed", { reason: "new" });
    await page.waitForSelector(".error", { state: "detached" });
    assert.deepEqual(await rowTexts(page), ["clip 1"]);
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
    assert.equal(callsOf("history_list").at(-1).args.query, null);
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
    await page.waitForFunction(() => document.querySelector(".clip")?.dataset.id === "3");
    assert.deepEqual(
      callsOf("history_set_pinned").map((c) => c.args),
      [{ id: 3, pinned: true }],
    );
    assert.equal(await selectedId(page), 3);
    assert.equal(await page.$eval(".clip.sel .badge", (b) => b.textContent), "PIN");
    await page.keyboard.press("Control+P");
    await waitForCalls("history_list", 3);
    await page.waitForFunction(() => document.querySelector(".clip")?.dataset.id === "1");
    assert.deepEqual(callsOf("history_set_pinned").at(-1).args, { id: 3, pinned: false });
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
    assert.equal(await page.textContent(".error"), "clip not found");
    await page.keyboard.press("Control+p");
    await page.waitForFunction(() => document.querySelector(".error")?.textContent === "bad argument: pinned");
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
      clip(3, {
        kind: "image",
        preview: "",
        width: 800,
        height: 600,
        sourceApp: "Paint.EXE",
        pinned: true,
        lastUsedAt: NOW - 36 * HOUR,
      }),
      clip(4, { kind: "image", preview: "", lastUsedAt: NOW - 90_000 }),
      clip(5, { preview: " https://example.org/x ", lastUsedAt: NOW - 59.5 * 60_000, sourceApp: "" }),
    ];
    const { page } = await open({ history_list: () => items });
    const rows = await page.$$eval(".clip", (els) =>
      els.map((e) => ({
        preview: e.querySelector(".preview")?.textContent ?? null,
        meta: e.querySelector(".meta").textContent,
        thumb: e.querySelector("img.thumb")?.getAttribute("src") ?? null,
        lazy: e.querySelector("img.thumb")?.getAttribute("loading") ?? null,
        icon: e.querySelector("svg.kind").getAttribute("class"),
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
    const icons = rows.map((r) => r.icon.match(/lucide-([a-z-]+)/g).find((c) => c !== "lucide-icon"));
    assert.deepEqual(icons, ["lucide-file", "lucide-file", "lucide-image", "lucide-image", "lucide-link"]);
  });

  it("renders clip text as text, never as markup", async () => {
    const evil = '<img src=x onerror="window.__pwned=1"><b>bold</b>';
    const { page } = await open({ history_list: () => [clip(1, { preview: evil, sourceApp: "<i>app</i>.exe" })] });
    assert.equal(await page.textContent(".clip .preview"), evil);
    assert.equal(await page.$$eval(".clip b, .clip i, .clip img", (els) => els.length), 0);
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
    assert.match(await page.textContent(".clip .meta"), /<i>app<\/i>/);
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
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.type("ab");
    assert.equal(await page.inputValue(".search-input"), "ab", "typing after the focus left still searches");
  });

  it("scrolls the selected row into view and shows keycaps on the first nine rows only", async () => {
    const many = Array.from({ length: 15 }, (_, i) => clip(i + 1));
    const { page } = await open({ history_list: () => many });
    assert.equal(await page.$$eval(".clip .kbd", (k) => k.length), 9);
    for (let i = 0; i < 14; i++) await page.keyboard.press("ArrowDown");
    const visible = await page.$eval(".clip.sel", (row) => {
      const list = row.closest(".list").getBoundingClientRect();
      const r = row.getBoundingClientRect();
      return r.top >= list.top - 4 && r.bottom <= list.bottom + 4;
    });
    assert.ok(visible);
  });
});
