// The settings window against a recording mock core that applies patches like the real one.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { accessibility, fail, launch, openPage, serveDist, settled } from "./harness.mjs";
import { sampleSettings } from "./fixtures.mjs";

/** @typedef {import("./fixtures.mjs").Settings} Settings */
/** @typedef {import("./harness.mjs").Core} Core */
/** @typedef {import("playwright-core").Page} Page */

/** @type {Awaited<ReturnType<typeof serveDist>>} */
let server;
/** @type {import("playwright-core").Browser} */
let browser;
/** @type {import("playwright-core").BrowserContext} */
let context;
before(async () => {
  server = await serveDist();
  browser = await launch();
  context = await browser.newContext({ viewport: { width: 700, height: 540 } });
});
after(async () => {
  await browser?.close();
  await server?.close();
});

/**
 * A core holding one settings document; settings_update merges a patch section by section and
 * keeps the item limit in its range, as the real one does.
 * @param {Core} [overrides]
 */
function core(overrides = {}) {
  const state = { settings: sampleSettings() };
  /** @param {import("../../src/shared/types").SettingsPatch} patch */
  const apply = (patch) => {
    const next = structuredClone(state.settings);
    for (const [section, members] of Object.entries(patch)) {
      Object.assign(next[/** @type {keyof Settings & ("general" | "history")} */ (section)], members);
    }
    const max = next.history.maxItems;
    if (max === null || typeof max !== "number")
      throw fail({ code: "invalid_settings", message: "invalid settings: maxItems" });
    next.history.maxItems = Math.min(5000, Math.max(50, max));
    state.settings = next;
    return next;
  };
  /** @type {Core} */
  const handlers = {
    settings_get: () => state.settings,
    app_info: () => ({ version: "1.4.2", os: "windows", paused: false }),
    settings_update: ({ patch }) => apply(patch),
    history_sources: () => ["gimp", "keepass.exe", "xterm"],
    ...overrides,
  };
  return { state, handlers, apply };
}

/**
 * Opens the settings page against `handlers` and waits until it has said it is ready.
 * @param {Core} handlers
 * @param {{ clock?: boolean }} [opts] clock: page time moves only when the test says so
 */
async function open(handlers, { clock = false } = {}) {
  // A fake clock belongs to the whole browser context, so such a page gets a context of its own.
  const ctx = clock ? await browser.newContext({ viewport: { width: 700, height: 540 } }) : context;
  const p = await openPage(ctx, server.origin, "settings", handlers, {
    beforeLoad: clock ? (page) => page.clock.install() : undefined,
  });
  await p.waitForCalls("window_ready");
  return p;
}

/** @param {Page} page @param {string} label */
const tab = (page, label) => page.getByRole("tab", { name: label, exact: true }).click();
/** @param {(command: string) => import("./harness.mjs").Call[]} callsOf */
const updates = (callsOf) => callsOf("settings_update").map((c) => c.args.patch);
/** @param {Page} page @param {string} label */
const keycaps = (page, label) => page.getByRole("button", { name: label }).locator(".kbd").allTextContents();

describe("settings start", () => {
  it("asks for the document and the version, shows the side bar and says it is ready once", async () => {
    const { page, calls } = await open(core().handlers);
    assert.deepEqual(calls.map((c) => c.command).sort(), ["app_info", "settings_get", "window_ready"]);
    assert.equal(calls.at(-1)?.command, "window_ready");
    assert.deepEqual(await page.$$eval(".tab", (t) => t.map((e) => e.textContent)), [
      "Shortcut",
      "Umum",
      "History",
      "Screenshot",
      "Tentang",
    ]);
    assert.equal(await page.textContent(".tab.on"), "Shortcut");
    assert.equal(await page.textContent(".version"), "v1.4.2");
    assert.deepEqual(await keycaps(page, "Buka clipboard history"), ["Ctrl", "Alt", "V"]);
    assert.equal(await page.getByRole("button", { name: "Screenshot fullscreen" }).textContent(), "(nonaktif)");
    await tab(page, "Tentang");
    assert.equal(await page.textContent(".about-meta"), "lanternfox.dev · v1.4.2");
  });

  it("shows only the error and a retry when loading fails, is shown all the same, and loads on retry", async () => {
    let broken = true;
    const { page, callsOf, waitForCalls } = await open(
      core({
        app_info: () => {
          if (broken) throw fail("unknown command: app_info");
          return { version: "1.4.2", os: "windows", paused: false };
        },
      }).handlers,
    );
    assert.equal(callsOf("window_ready").length, 1);
    assert.equal(await page.textContent(".content .error"), "Terjadi kesalahan — unknown command: app_info");
    assert.equal(await page.$$eval(".sidebar, .tab", (e) => e.length), 0);
    broken = false;
    await page.getByRole("button", { name: "Coba lagi" }).click();
    await waitForCalls("app_info", 2);
    await page.getByRole("tablist").waitFor();
    assert.equal(await page.textContent(".version"), "v1.4.2");
    assert.equal(await page.locator(".error").count(), 0);
    assert.equal(callsOf("window_ready").length, 1, "ready is said once");
  });
});

describe("shortcut recorder", () => {
  it("records Ctrl+Shift+F5, waits past a lone letter and a lone modifier, and Escape changes nothing", async () => {
    const { page, callsOf } = await open(core().handlers);
    const rec = page.getByRole("button", { name: "Screenshot area" });
    await rec.click();
    assert.equal(await rec.textContent(), "Tekan kombinasi… (Esc batal)");
    await page.keyboard.press("k");
    await page.keyboard.press("Shift");
    assert.equal(
      await page.textContent(".keys-error"),
      "Pakai kombinasi dengan Ctrl / Alt / Shift, lalu satu huruf, angka, atau F1–F24.",
    );
    assert.match(String(await rec.getAttribute("class")), /\brec\b/);
    await page.keyboard.press("Escape");
    assert.deepEqual(await keycaps(page, "Screenshot area"), ["Ctrl", "Alt", "A"]);
    await rec.click();
    await page.keyboard.press("Control+Shift+F5");
    await page.waitForFunction(() => document.querySelectorAll(".row")[1].textContent.includes("F5"));
    assert.deepEqual(updates(callsOf), [{ shortcuts: { captureRegion: "Ctrl+Shift+F5" } }]);
    assert.deepEqual(await keycaps(page, "Screenshot area"), ["Ctrl", "Shift", "F5"]);
    assert.equal(await page.$$eval(".keys-error, .toast", (e) => e.length), 0);
  });

  it("takes the key from its position, whatever the layout types", async () => {
    const { page, callsOf, waitForCalls } = await open(core().handlers);
    await page.getByRole("button", { name: "Buka clipboard history" }).click();
    await page.evaluate(() =>
      document.activeElement?.dispatchEvent(
        new KeyboardEvent("keydown", {
          key: "ф",
          code: "KeyA",
          ctrlKey: true,
          altKey: true,
          bubbles: true,
          cancelable: true,
        }),
      ),
    );
    await waitForCalls("settings_update");
    assert.deepEqual(updates(callsOf), [{ shortcuts: { openHistory: "Ctrl+Alt+A" } }]);
  });

  it("keeps the old shortcut when the new one is taken and turns red with the core's message", async () => {
    const message = "shortcut already in use: Ctrl+Alt+K";
    const { page } = await open(
      core({
        settings_update: () => {
          throw fail({ code: "shortcut_unavailable", message });
        },
      }).handlers,
    );
    const rec = page.getByRole("button", { name: "Buka clipboard history" });
    await rec.click();
    await page.keyboard.press("Control+Alt+k");
    await page.waitForSelector(".keys-error");
    assert.equal(await page.textContent(".keys-error"), `Pintasan tidak tersedia — ${message}`);
    assert.equal(await page.textContent(".toast"), `Pintasan tidak tersedia — ${message}`);
    assert.match(String(await rec.getAttribute("class")), /\bbad\b/);
    // The border colour eases in; read it once the transition has ended.
    await settled(page);
    assert.equal(await rec.evaluate((e) => getComputedStyle(e).borderTopColor), "rgb(255, 77, 80)");
    assert.deepEqual(await keycaps(page, "Buka clipboard history"), ["Ctrl", "Alt", "V"]);
    await rec.click();
    assert.equal(await page.$$eval(".keys-error", (e) => e.length), 0, "a click clears the message");
  });

  it("resets all three shortcuts in one patch", async () => {
    const { page, callsOf, waitForCalls } = await open(core().handlers);
    await page.getByRole("button", { name: "Reset" }).click();
    await waitForCalls("settings_update");
    assert.deepEqual(updates(callsOf), [
      { shortcuts: { openHistory: "Ctrl+Alt+V", captureRegion: "Ctrl+Alt+A", captureFullscreen: "Ctrl+Alt+F" } },
    ]);
    await page.waitForFunction(() => !document.body.textContent.includes("(nonaktif)"));
    assert.deepEqual(await keycaps(page, "Screenshot fullscreen"), ["Ctrl", "Alt", "F"]);
  });
});

describe("shortcut states", () => {
  /**
   * The states a core would answer for the document, "active" unless `states` says otherwise.
   * @param {Settings} settings @param {Record<string, { state: string, reason?: string }>} states
   */
  const boardOf = (settings, states) =>
    Object.fromEntries(
      Object.entries(settings.shortcuts).map(([field, chord]) => [
        field,
        {
          chord,
          state: chord === null ? "off" : (states[field]?.state ?? "active"),
          reason: states[field]?.reason ?? "",
        },
      ]),
    );
  /** @param {Page} page */
  const hints = (page) => page.$$eval(".row .row-hint", (els) => els.slice(0, 3).map((e) => e.textContent));

  it("shows each shortcut's state with the reason, and a retry only for the held one", async () => {
    /** @type {Record<string, { state: string, reason?: string }>} */
    const held = { openHistory: { state: "held", reason: "BadAccess: another client grabbed the key" } };
    const c = core();
    c.handlers.shortcuts_state = () => boardOf(c.state.settings, held);
    c.handlers.shortcuts_retry = () => {
      delete held.openHistory;
      return boardOf(c.state.settings, held);
    };
    const { page, callsOf } = await open(c.handlers);
    await page.waitForFunction(() => document.querySelectorAll(".row .row-hint").length >= 3);
    assert.deepEqual(await hints(page), [
      "Dipakai aplikasi lain, tidak aktif: BadAccess: another client grabbed the key",
      "Aktif",
      "Nonaktif",
    ]);
    const retry = page.getByRole("button", { name: "Coba lagi" });
    assert.equal(await retry.count(), 1);
    await retry.click();
    await page.waitForFunction(() => document.querySelector(".row .row-hint")?.textContent === "Aktif");
    assert.equal(callsOf("shortcuts_retry").length, 1);
    assert.equal(await retry.count(), 0, "nothing is left to retry");
    assert.equal(callsOf("settings_update").length, 0, "a retry changes no setting");
  });

  it("asks for the states again after a shortcut changed, so a refused one never shows as working", async () => {
    const c = core();
    let taken = false;
    c.handlers.shortcuts_state = () =>
      boardOf(c.state.settings, taken ? { captureRegion: { state: "held", reason: "grabbed" } } : {});
    const { page, callsOf } = await open(c.handlers);
    await page.waitForFunction(() => document.querySelectorAll(".row .row-hint").length >= 3);
    taken = true;
    await page.getByRole("button", { name: "Screenshot area" }).click();
    await page.keyboard.press("Control+Shift+F6");
    await page.waitForFunction(() =>
      document.querySelectorAll(".row .row-hint")[1]?.textContent?.startsWith("Dipakai aplikasi lain"),
    );
    assert.equal(callsOf("shortcuts_state").length, 2);
  });

  it("turns a shortcut off with null and back on with its last chord, or the default", async () => {
    const c = core();
    c.handlers.shortcuts_state = () => boardOf(c.state.settings, {});
    const { page, callsOf, waitForCalls } = await open(c.handlers);
    const history = page.getByRole("switch", { name: "Buka clipboard history aktif" });
    const full = page.getByRole("switch", { name: "Screenshot fullscreen aktif" });
    assert.equal(await history.isChecked(), true);
    assert.equal(await full.isChecked(), false);
    // A recorded chord is the one that comes back.
    await page.getByRole("button", { name: "Buka clipboard history" }).click();
    await page.keyboard.press("Control+Alt+H");
    await page.waitForFunction(() => document.querySelector(".row")?.textContent?.includes("H"));
    await history.click();
    await page.waitForFunction(() => document.querySelector(".row")?.textContent?.includes("(nonaktif)"));
    assert.equal(await history.isChecked(), false);
    await history.click();
    await full.click();
    await waitForCalls("settings_update", 4);
    assert.deepEqual(updates(callsOf), [
      { shortcuts: { openHistory: "Ctrl+Alt+H" } },
      { shortcuts: { openHistory: null } },
      { shortcuts: { openHistory: "Ctrl+Alt+H" } },
      { shortcuts: { captureFullscreen: "Ctrl+Alt+F" } },
    ]);
    await page.waitForFunction(() => document.querySelectorAll(".row .row-hint")[2]?.textContent === "Aktif");
  });

  it("says after a while that no chord arrived, instead of waiting silently", async () => {
    const { page } = await open(core().handlers, { clock: true });
    const rec = page.getByRole("button", { name: "Screenshot area" });
    await rec.click();
    await page.keyboard.down("Control");
    await page.keyboard.down("Alt");
    await page.clock.runFor(2900);
    assert.equal(await page.locator(".keys-silent").count(), 0);
    await page.clock.runFor(200);
    await page.waitForSelector(".keys-silent");
    assert.match(String(await page.textContent(".keys-silent")), /dipakai sistem atau aplikasi lain/);
    assert.match(String(await rec.getAttribute("class")), /\brec\b/, "still recording");
    await page.keyboard.up("Alt");
    await page.keyboard.up("Control");
    await page.keyboard.press("Escape");
    assert.equal(await page.locator(".keys-silent").count(), 0);
    await rec.click();
    assert.equal(await page.locator(".keys-silent").count(), 0, "a new recording starts without the hint");
  });
});

describe("settings fields", () => {
  it("sends an empty item limit as 0 and shows the limit stored; no number is null and shows the stored limit again", async () => {
    const { state, handlers } = core();
    const { page, callsOf, waitForCalls } = await open(handlers);
    await tab(page, "History");
    const field = page.getByLabel("Batas jumlah item");
    assert.equal(await field.inputValue(), "500");
    await field.fill("");
    await field.blur();
    await waitForCalls("settings_update");
    assert.equal(state.settings.history.maxItems, 50);
    await page.waitForFunction(
      () => /** @type {HTMLInputElement} */ (document.querySelector("#history-maxItems")).value === "50",
    );
    await field.focus();
    await page.keyboard.type("e");
    await field.blur();
    await waitForCalls("settings_update", 2);
    await page.waitForSelector(".toast");
    assert.deepEqual(updates(callsOf), [{ history: { maxItems: 0 } }, { history: { maxItems: null } }]);
    assert.equal(await page.textContent(".toast"), "Pengaturan tidak dapat dipakai — invalid settings: maxItems");
    assert.equal(await field.inputValue(), "50");
    await field.focus();
    await field.blur();
    await waitForCalls("settings_update", 3);
    assert.deepEqual(updates(callsOf).at(-1), { history: { maxItems: 50 } }, "sent even when unchanged");
    await page.waitForSelector(".toast", { state: "detached" });
  });

  it("sends a clean ignored-apps list, a blank save folder as null and a trimmed pattern, keeping the typed text", async () => {
    const { page, callsOf, waitForCalls } = await open(
      core({
        settings_update: ({ patch }) => {
          if (patch.capture?.fileNamePattern !== undefined)
            throw fail({ code: "invalid_settings", message: "invalid settings: pattern" });
          return sampleSettings();
        },
      }).handlers,
    );
    await tab(page, "History");
    const apps = page.getByLabel("Abaikan aplikasi");
    assert.equal(await apps.inputValue(), "KeePass.exe\n1Password.exe");
    await apps.fill("  KeePass.exe \n\n   \n Bitwarden.exe\n");
    await apps.blur();
    await waitForCalls("settings_update");
    await tab(page, "Screenshot");
    const dir = page.getByLabel("Folder simpan");
    assert.equal(await dir.inputValue(), "");
    assert.equal(await dir.getAttribute("placeholder"), "(bawaan)");
    await dir.fill("   ");
    await dir.blur();
    await waitForCalls("settings_update", 2);
    const pattern = page.getByLabel("Pola nama file");
    await pattern.fill("  shot {HH}  ");
    await pattern.blur();
    await waitForCalls("settings_update", 3);
    await page.waitForSelector(".toast");
    assert.deepEqual(updates(callsOf), [
      { history: { ignoredApps: ["KeePass.exe", "Bitwarden.exe"] } },
      { capture: { saveDir: null } },
      { capture: { fileNamePattern: "shot {HH}" } },
    ]);
    assert.equal(await pattern.inputValue(), "  shot {HH}  ", "a refused text stays as typed");
    assert.equal(await dir.inputValue(), "   ");
  });

  it("sends a field's text on Enter: the item limit and a one-line field keep the focus, the list field gets its new line", async () => {
    const { state, handlers } = core();
    const { page, callsOf, waitForCalls } = await open(handlers);
    await tab(page, "History");
    const limit = page.getByLabel("Batas jumlah item");
    await limit.fill("5200");
    await limit.press("Enter");
    await waitForCalls("settings_update");
    assert.equal(state.settings.history.maxItems, 5000);
    await page.waitForFunction(
      () => /** @type {HTMLInputElement} */ (document.querySelector("#history-maxItems")).value === "5000",
    );
    assert.equal(await page.evaluate(() => document.activeElement?.id), "history-maxItems");

    const apps = page.getByLabel("Abaikan aplikasi");
    await apps.fill("");
    await apps.type(" gimp ");
    await apps.press("Enter");
    await waitForCalls("settings_update", 3);
    await apps.type("xterm");
    assert.equal(await apps.inputValue(), " gimp \nxterm", "Enter still starts a new line");
    // Shift+Enter only starts a line, and keys that are not Enter send nothing.
    await apps.press("Shift+Enter");

    await tab(page, "Screenshot");
    const pattern = page.getByLabel("Pola nama file");
    await pattern.fill(" shot {ss} ");
    await pattern.press("Enter");
    await waitForCalls("settings_update", 5);
    assert.equal(await page.evaluate(() => document.activeElement?.id), "capture-fileNamePattern");
    assert.deepEqual(updates(callsOf), [
      { history: { maxItems: 5200 } },
      // Leaving a field sends it, as it always does.
      { history: { maxItems: 5000 } },
      { history: { ignoredApps: ["gimp"] } },
      { history: { ignoredApps: ["gimp", "xterm"] } },
      { capture: { fileNamePattern: "shot {ss}" } },
    ]);
  });

  it("sends what was typed but not yet sent when the window closes, and lets it close once the core has answered", async () => {
    /** @type {() => void} */
    let answer = () => {};
    const answered = new Promise((r) => (answer = () => r(undefined)));
    const { handlers, apply } = core();
    const { page, callsOf, waitForCalls } = await open({
      ...handlers,
      settings_update: async ({ patch }) => {
        if (patch.history?.ignoredApps) await answered;
        return apply(patch);
      },
    });
    await tab(page, "Screenshot");
    const dir = page.getByLabel("Folder simpan");
    await dir.fill("/srv/shots");
    await dir.blur();
    await waitForCalls("settings_update");
    await tab(page, "History");
    const apps = page.getByLabel("Abaikan aplikasi");
    await apps.focus();
    await page.keyboard.press("End");
    await page.keyboard.press("Shift+Enter");
    await page.keyboard.type("GIMP");
    // The window closes with the focus still in the list field, which never lost it.
    await page.evaluate(() => window.__vornicClose());
    await waitForCalls("settings_update", 2);
    assert.equal(await page.evaluate(() => window.__vornicFlushed), 0, "not before the core has answered");
    answer();
    await page.waitForFunction(() => window.__vornicFlushed === 1);
    assert.deepEqual(updates(callsOf), [
      { capture: { saveDir: "/srv/shots" } },
      { history: { ignoredApps: ["KeePass.exe", "1Password.exe", "GIMP"] } },
    ]);

    // Text in the item limit that is no number is not sent when the window closes (it would only
    // be refused), and the page lets its window close at once.
    const limit = page.getByLabel("Batas jumlah item");
    await limit.focus();
    await page.keyboard.press("End");
    await page.keyboard.type("e");
    assert.equal(await limit.evaluate((el) => /** @type {HTMLInputElement} */ (el).validity.badInput), true);
    await page.evaluate(() => window.__vornicClose());
    await page.waitForFunction(() => window.__vornicFlushed === 2);
    assert.deepEqual(
      updates(callsOf).filter((p) => p.history?.maxItems !== undefined),
      [],
    );
  });

  it("puts a refused switch back and follows changes made elsewhere, except in the text fields", async () => {
    let refuse = true;
    const { state, handlers, apply } = core();
    const { page, emit, waitForCalls, callsOf } = await open({
      ...handlers,
      settings_update: (args) => {
        if (refuse) throw fail({ code: "io", message: "io error: disk full" });
        return apply(args.patch);
      },
    });
    await tab(page, "History");
    const sw = page.getByRole("switch", { name: "Enter langsung paste" });
    assert.equal(await sw.isChecked(), false);
    await sw.click();
    await waitForCalls("settings_update");
    await page.waitForSelector(".toast");
    assert.deepEqual(updates(callsOf), [{ history: { pasteOnSelect: true } }]);
    await page.waitForFunction(
      () => !(/** @type {HTMLInputElement} */ (document.querySelector("#history-pasteOnSelect")).checked),
    );
    // Refused again with the same message: nothing on the page changes but the switch itself.
    await sw.click();
    await waitForCalls("settings_update", 2);
    await page.waitForFunction(
      () => !(/** @type {HTMLInputElement} */ (document.querySelector("#history-pasteOnSelect")).checked),
    );
    refuse = false;
    await sw.click();
    await waitForCalls("settings_update", 3);
    await page.waitForSelector(".toast", { state: "detached" });
    assert.equal(await sw.isChecked(), true);

    const elsewhere = structuredClone(state.settings);
    elsewhere.history.enabled = false;
    elsewhere.history.maxItems = 900;
    elsewhere.history.ignoredApps = ["Other.exe"];
    await emit("settings:changed", elsewhere);
    await page.waitForFunction(
      () => !(/** @type {HTMLInputElement} */ (document.querySelector("#history-enabled")).checked),
    );
    assert.equal(await page.getByLabel("Batas jumlah item").inputValue(), "500");
    assert.equal(await page.getByLabel("Abaikan aplikasi").inputValue(), "KeePass.exe\n1Password.exe");
  });
});

describe("ignore list suggestions and platform examples", () => {
  it("adds a program recently seen as a source to the ignore list with one click and saves it", async () => {
    const { state, handlers } = core();
    const { page, callsOf, waitForCalls } = await open(handlers);
    await tab(page, "History");
    await waitForCalls("history_sources");
    const seen = page.getByRole("group", { name: "Baru terlihat" });
    assert.equal(await seen.textContent(), "Baru terlihat:gimpkeepass.exexterm");
    const apps = page.getByLabel("Abaikan aplikasi");

    await seen.getByRole("button", { name: "gimp" }).click();
    await waitForCalls("settings_update");
    assert.equal(await apps.inputValue(), "KeePass.exe\n1Password.exe\ngimp");
    assert.deepEqual(state.settings.history.ignoredApps, ["KeePass.exe", "1Password.exe", "gimp"]);
    // A name already in the list (in any case) is not added twice and sends nothing.
    await seen.getByRole("button", { name: "keepass.exe" }).click();
    await seen.getByRole("button", { name: "gimp" }).click();
    // A list emptied by the user gets the name as its only line; one ending in a new line gets it
    // on that line.
    await apps.fill("");
    await apps.blur();
    await waitForCalls("settings_update", 2);
    await seen.getByRole("button", { name: "xterm" }).click();
    await waitForCalls("settings_update", 3);
    assert.equal(await apps.inputValue(), "xterm");
    await apps.fill("xterm\n");
    await seen.getByRole("button", { name: "gimp" }).click();
    await waitForCalls("settings_update", 5);
    assert.equal(await apps.inputValue(), "xterm\ngimp");
    assert.deepEqual(updates(callsOf), [
      { history: { ignoredApps: ["KeePass.exe", "1Password.exe", "gimp"] } },
      { history: { ignoredApps: [] } },
      { history: { ignoredApps: ["xterm"] } },
      // Leaving the field for the button sends what it held, then the button sends the new list.
      { history: { ignoredApps: ["xterm"] } },
      { history: { ignoredApps: ["xterm", "gimp"] } },
    ]);
    assert.deepEqual(state.settings.history.ignoredApps, ["xterm", "gimp"]);
  });

  for (const { os, app, dir, sources } of [
    { os: "linux", app: "keepassxc", dir: "~/Pictures/Vornic", sources: true },
    { os: "windows", app: "KeePass.exe", dir: "Pictures\\Vornic", sources: false },
  ]) {
    it(`gives ${os} examples${sources ? "" : ", and shows the field alone when the sources cannot be had"}`, async () => {
      const { handlers } = core({
        app_info: () => ({ version: "1.4.2", os, paused: false }),
        ...(sources
          ? {}
          : {
              history_sources: () => {
                throw fail("history store is not open");
              },
            }),
      });
      const { page, waitForCalls } = await open(handlers);
      await tab(page, "History");
      await waitForCalls("history_sources");
      assert.equal(await page.textContent("#history-ignoredApps-hint"), `Satu nama per baris, mis. ${app}`);
      assert.equal(await page.locator(".chips").count(), sources ? 1 : 0);
      assert.equal(await page.locator(".toast").count(), 0);
      await tab(page, "Screenshot");
      assert.equal(await page.textContent("#capture-saveDir-hint"), `Kosong = folder ${dir}`);
    });
  }
});

describe("data and clearing", () => {
  it("clears history only on a second click within 3 seconds", async () => {
    const { page, callsOf, waitForCalls } = await open(core().handlers, { clock: true });
    // From here on page time moves only when the test says so.
    await page.clock.pauseAt(Date.now() + 60_000);
    await tab(page, "History");
    const button = page.locator(".btn.danger");
    assert.equal(await button.textContent(), "Hapus");
    await button.click();
    assert.equal(await button.textContent(), "Yakin? Klik lagi");
    await page.clock.runFor(2999);
    assert.equal(await button.textContent(), "Yakin? Klik lagi");
    await page.clock.runFor(1);
    assert.equal(await button.textContent(), "Hapus");
    assert.equal(callsOf("history_clear").length, 0);
    await button.click();
    await page.clock.runFor(2500);
    await button.click();
    await waitForCalls("history_clear");
    assert.equal(await button.textContent(), "Hapus");
    assert.deepEqual(
      callsOf("history_clear").map((c) => c.args),
      [{ keepPinned: true }],
    );
    await page.clock.runFor(5000);
    assert.equal(await button.textContent(), "Hapus");
    assert.equal(callsOf("history_clear").length, 1);
  });

  it("says in Indonesian that the folder opener is missing, with the technical text after it", async () => {
    const message = "internal error: could not start xdg-open: No such file or directory";
    const { page, waitForCalls } = await open(
      core({
        data_open_folder: () => {
          throw fail({ code: "internal", message });
        },
      }).handlers,
    );
    await tab(page, "Umum");
    await page.getByRole("button", { name: "Buka folder" }).click();
    await waitForCalls("data_open_folder");
    await page.waitForSelector(".toast");
    const shown = (await page.textContent(".toast")) ?? "";
    assert.match(shown, /^Folder data tidak bisa dibuka: program pembuka folder xdg-open \(paket xdg-utils\)/);
    assert.ok(shown.endsWith(`Detail: ${message}`), shown);
  });

  it("shows failures of the data folder and of clearing in the toast", async () => {
    const { page, waitForCalls } = await open(
      core({
        data_open_folder: () => {
          throw fail({ code: "io", message: "io error: no file manager" });
        },
        history_clear: () => {
          throw fail("database error: locked");
        },
      }).handlers,
    );
    await tab(page, "Umum");
    await page.getByRole("button", { name: "Buka folder" }).click();
    await waitForCalls("data_open_folder");
    await page.waitForSelector(".toast");
    assert.equal(
      await page.textContent(".toast"),
      "Berkas tidak dapat dibaca atau ditulis — io error: no file manager",
    );
    await tab(page, "History");
    await page.locator(".btn.danger").click();
    await page.locator(".btn.danger").click();
    await page.waitForFunction(
      () => document.querySelector(".toast")?.textContent === "Terjadi kesalahan — database error: locked",
    );
  });
});

describe("settings for keyboard and screen reader users", () => {
  it("exposes the side bar as tabs with the open one selected, moved by the arrow keys", async () => {
    const { page } = await open(core().handlers);
    const tablist = page.getByRole("tablist", { name: "Pengaturan" });
    assert.deepEqual(await tablist.getByRole("tab").allTextContents(), [
      "Shortcut",
      "Umum",
      "History",
      "Screenshot",
      "Tentang",
    ]);
    assert.equal(await page.getByRole("tab", { selected: true }).textContent(), "Shortcut");
    assert.equal((await accessibility(page, "[role=tabpanel]")).name, "Shortcut");
    await page.getByRole("tab", { name: "Shortcut" }).focus();
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    assert.equal(await page.getByRole("tab", { selected: true }).textContent(), "History");
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), "History");
    assert.equal((await accessibility(page, "[role=tabpanel]")).name, "History");
    await page.getByRole("switch", { name: "Rekam clipboard" }).waitFor();
    await page.keyboard.press("End");
    assert.equal(await page.getByRole("tab", { selected: true }).textContent(), "Tentang");
    await page.keyboard.press("ArrowDown");
    assert.equal(await page.getByRole("tab", { selected: true }).textContent(), "Shortcut", "wraps around");
    // Only the open tab is a stop for Tab.
    assert.deepEqual(
      await page.$$eval("[role=tab]", (tabs) => tabs.map((t) => /** @type {HTMLElement} */ (t).tabIndex)),
      [0, -1, -1, -1, -1],
    );
  });

  it("lets a row's label act on its control and reads its hint as the description", async () => {
    const { page, callsOf, waitForCalls } = await open(core().handlers);
    await page.locator("label", { hasText: "Screenshot area" }).click();
    assert.equal(
      await page.getByRole("button", { name: "Screenshot area" }).textContent(),
      "Tekan kombinasi… (Esc batal)",
    );
    await page.keyboard.press("Escape");
    await tab(page, "History");
    await page.locator("label", { hasText: "Enter langsung paste" }).click();
    await waitForCalls("settings_update");
    assert.deepEqual(updates(callsOf), [{ history: { pasteOnSelect: true } }]);
    const limit = await accessibility(page, "#history-maxItems");
    assert.deepEqual(
      [limit.role, limit.name, limit.description],
      ["spinbutton", "Batas jumlah item", "50–5000. Item yang di-pin tidak dihitung."],
    );
    await page.locator("label", { hasText: "Abaikan aplikasi" }).click();
    assert.equal(await page.evaluate(() => document.activeElement?.id), "history-ignoredApps");
  });
});

describe("settings states that must not mislead", () => {
  it("shows the item limit the core stored after raising or lowering it into its range", async () => {
    const { page, waitForCalls } = await open(core().handlers);
    await tab(page, "History");
    const field = page.getByLabel("Batas jumlah item");
    for (const [typed, stored, n] of /** @type {const} */ ([
      ["99999", "5000", 1],
      ["10", "50", 2],
      ["777", "777", 3],
    ])) {
      await field.fill(typed);
      await field.blur();
      await waitForCalls("settings_update", n);
      await page.waitForFunction(
        (want) => /** @type {HTMLInputElement} */ (document.querySelector("#history-maxItems")).value === want,
        stored,
      );
    }
  });

  it("lets the error toast be closed, and leaves it behind when another tab opens", async () => {
    const { page, waitForCalls } = await open(
      core({
        data_open_folder: () => {
          throw fail({ code: "io", message: "io error: no file manager" });
        },
      }).handlers,
    );
    await tab(page, "Umum");
    const open_ = page.getByRole("button", { name: "Buka folder" });
    await open_.click();
    await page.waitForSelector(".toast");
    await page.locator(".toast").getByRole("button", { name: "Tutup" }).click();
    assert.equal(await page.locator(".toast").count(), 0);
    await open_.click();
    await waitForCalls("data_open_folder", 2);
    await page.waitForSelector(".toast");
    await tab(page, "History");
    assert.equal(await page.locator(".toast").count(), 0);
  });

  it("clears a recorder's error line once Reset has stored the defaults", async () => {
    const { handlers, apply } = core();
    const { page, waitForCalls } = await open({
      ...handlers,
      settings_update: (args) => {
        if (args.patch.shortcuts?.openHistory === "Ctrl+Alt+K") {
          throw fail({ code: "shortcut", message: "shortcut already in use: Ctrl+Alt+K" });
        }
        return apply(args.patch);
      },
    });
    await page.getByRole("button", { name: "Buka clipboard history" }).click();
    await page.keyboard.press("Control+Alt+k");
    await page.waitForSelector(".keys-error");
    await page.getByRole("button", { name: "Reset" }).click();
    await waitForCalls("settings_update", 2);
    await page.waitForSelector(".keys-error", { state: "detached" });
    assert.equal(await page.locator(".keys.bad").count(), 0);
  });

  it("takes a chord pressed in the same moment as the click that starts recording", async () => {
    const { page, callsOf, waitForCalls } = await open(core().handlers);
    // Click and chord in one task: no frame, no effect, no luck between them.
    const prevented = await page.evaluate(() => {
      const button = /** @type {HTMLButtonElement} */ (document.querySelector("#shortcut-captureFullscreen"));
      button.focus();
      button.click();
      const chord = new KeyboardEvent("keydown", {
        key: "p",
        code: "KeyP",
        ctrlKey: true,
        altKey: true,
        bubbles: true,
        cancelable: true,
      });
      button.dispatchEvent(chord);
      return chord.defaultPrevented;
    });
    assert.equal(prevented, true, "the chord's own action is suppressed");
    await waitForCalls("settings_update");
    assert.deepEqual(updates(callsOf), [{ shortcuts: { captureFullscreen: "Ctrl+Alt+P" } }]);
  });
});

describe("save folder chooser", () => {
  it("shows and saves the chosen folder, changes nothing when cancelled, and is reached from the keyboard", async () => {
    /** @type {(string | null)[]} */
    const answers = ["/home/u/Gambar/Layar", null];
    const { state, handlers } = core({ settings_pick_folder: () => answers.shift() ?? null });
    const { page, callsOf, waitForCalls } = await open(handlers);
    await tab(page, "Screenshot");
    const dir = page.getByLabel("Folder simpan");
    const pick = page.getByRole("button", { name: "Pilih folder" });
    await pick.click();
    await waitForCalls("settings_update");
    assert.equal(await dir.inputValue(), "/home/u/Gambar/Layar");
    assert.deepEqual(updates(callsOf), [{ capture: { saveDir: "/home/u/Gambar/Layar" } }]);
    assert.equal(state.settings.capture.saveDir, "/home/u/Gambar/Layar");

    // Tab from the field reaches the button; Enter opens the chooser, which the user cancels.
    await dir.focus();
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement?.id), "capture-saveDir-pick");
    await page.keyboard.press("Enter");
    await waitForCalls("settings_pick_folder", 2);
    await page.waitForFunction(
      () => !(/** @type {HTMLButtonElement} */ (document.getElementById("capture-saveDir-pick")).disabled),
    );
    assert.equal(await dir.inputValue(), "/home/u/Gambar/Layar");
    // Leaving the field for the button sent it once more, as leaving always does; the cancel sent nothing.
    assert.deepEqual(updates(callsOf).slice(1), [{ capture: { saveDir: "/home/u/Gambar/Layar" } }]);
  });

  it("shows a chooser that cannot open in the toast", async () => {
    const { page } = await open(
      core({
        settings_pick_folder: () => {
          throw fail({ code: "internal", message: "internal error: the folder chooser is already open" });
        },
      }).handlers,
    );
    await tab(page, "Screenshot");
    await page.getByRole("button", { name: "Pilih folder" }).click();
    await page.waitForSelector(".toast");
    assert.match((await page.textContent(".toast")) ?? "", /the folder chooser is already open/);
  });
});

describe("size limits", () => {
  /** A core that keeps the size limits in their ranges and refuses what is no number, as the real one does. */
  const sizeCore = () => {
    const c = core();
    const ranges = { maxTextBytes: [1024, 10485760], maxImageBytes: [1048576, 209715200] };
    c.handlers.settings_update = ({ patch: sent }) => {
      const patch = structuredClone(sent);
      for (const [field, [lo, hi]] of Object.entries(ranges)) {
        const v = patch.history?.[/** @type {"maxTextBytes"} */ (field)];
        if (v === undefined) continue;
        if (typeof v !== "number" || v < 0)
          throw fail({ code: "invalid_settings", message: `invalid settings: history.${field}` });
        /** @type {any} */ (patch.history)[field] = Math.min(hi, Math.max(lo, v));
      }
      return c.apply(patch);
    };
    return c;
  };

  it("are typed in KB and MB, saved on Enter and on leaving, and say why a value was not kept", async () => {
    const { state, handlers } = sizeCore();
    const { page, callsOf, waitForCalls } = await open(handlers);
    await tab(page, "History");
    const text = page.getByLabel("Batas ukuran teks");
    const image = page.getByLabel("Batas ukuran gambar");
    assert.equal(await text.inputValue(), "1024");
    assert.equal(await image.inputValue(), "50");
    const note = (/** @type {string} */ id) => page.textContent(`#history-${id}-note`);

    await text.fill("64");
    await text.press("Enter");
    await waitForCalls("settings_update");
    assert.equal(state.settings.history.maxTextBytes, 65536);
    assert.equal(await note("maxTextBytes"), "");

    await image.fill("500");
    await image.blur();
    await waitForCalls("settings_update", 3);
    await page.waitForFunction(
      () => /** @type {HTMLInputElement} */ (document.getElementById("history-maxImageBytes")).value === "200",
    );
    assert.equal(await note("maxImageBytes"), "Di luar 1–200 MB: disimpan 200 MB.");
    assert.equal(state.settings.history.maxImageBytes, 209715200);

    await text.fill("-2");
    await text.blur();
    await waitForCalls("settings_update", 4);
    await page.waitForSelector(".toast");
    assert.equal(await text.inputValue(), "64", "the field shows the limit kept");
    assert.equal(await note("maxTextBytes"), "Isi angka 1–10240 KB; tetap 64 KB.");
    assert.deepEqual(updates(callsOf), [
      { history: { maxTextBytes: 65536 } },
      // Leaving the field sends it again, as leaving always does.
      { history: { maxTextBytes: 65536 } },
      { history: { maxImageBytes: 524288000 } },
      { history: { maxTextBytes: -2048 } },
    ]);
  });

  it("sends a size typed but not yet sent when the window closes", async () => {
    const { state, handlers } = sizeCore();
    const { page, waitForCalls } = await open(handlers);
    await tab(page, "History");
    await page.getByLabel("Batas ukuran teks").focus();
    await page.keyboard.press("Control+A");
    await page.keyboard.type("2.5");
    await page.evaluate(() => window.__vornicClose());
    await waitForCalls("settings_update");
    await page.waitForFunction(() => window.__vornicFlushed > 0);
    assert.equal(state.settings.history.maxTextBytes, 2560);
  });
});

describe("settings secrets", () => {
  it("sends the handling of copied secrets and the minutes before masked ones go, which only masking shows", async () => {
    const c = core();
    const { page, callsOf, waitForCalls } = await open(c.handlers);
    await tab(page, "History");
    const handling = page.locator("#history-secretHandling");
    assert.equal(await handling.inputValue(), "mask", "masked when the document says nothing");
    const minutes = page.locator("#history-secretExpiryMinutes");
    assert.equal(await minutes.inputValue(), "0");
    await minutes.fill("30");
    await minutes.press("Enter");
    await waitForCalls("settings_update");
    // Out of range: not sent, and the field shows the kept value again.
    await minutes.fill("20000");
    await minutes.press("Enter");
    await page.waitForFunction(
      () => /** @type {HTMLInputElement} */ (document.querySelector("#history-secretExpiryMinutes"))?.value === "30",
    );
    await handling.selectOption("skip");
    await waitForCalls("settings_update", 2);
    await page.waitForSelector("#history-secretExpiryMinutes", { state: "detached" });
    assert.deepEqual(updates(callsOf), [
      { history: { secretExpiryMinutes: 30 } },
      { history: { secretHandling: "skip" } },
    ]);
    assert.equal(c.state.settings.history.secretHandling, "skip");
  });
});

describe("text in images", () => {
  it("turns recognition off and on and picks its languages, the choice off while it is off", async () => {
    const { page, callsOf, waitForCalls } = await open(core().handlers);
    await tab(page, "History");
    const languages = page.locator("#history-recognitionLanguages");
    assert.equal(await languages.inputValue(), "ind+eng");
    await languages.selectOption("eng");
    await waitForCalls("settings_update");
    await page.getByRole("switch", { name: "Kenali teks di gambar" }).click();
    await waitForCalls("settings_update", 2);
    assert.deepEqual(updates(callsOf), [
      { history: { recognitionLanguages: ["eng"] } },
      { history: { recognizeText: false } },
    ]);
    await page.waitForFunction(
      () => /** @type {HTMLSelectElement} */ (document.querySelector("#history-recognitionLanguages")).disabled,
    );
    assert.equal(await languages.inputValue(), "eng");
  });
});
