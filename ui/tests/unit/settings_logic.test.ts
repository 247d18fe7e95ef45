import { describe, expect, it } from "vitest";
import {
  openFolderErrorText,
  comboFromKeyEvent,
  fileNamePatternPatch,
  ignoredAppsPatch,
  isModifierKey,
  maxItemsPatch,
  pasteKeysPatch,
  resetShortcutsPatch,
  saveDirPatch,
  shortcutPatch,
  sizeLimitNote,
  sizeLimitPatch,
  sizeLimitText,
} from "../../src/settings/logic";

type Mods = Partial<Record<"ctrlKey" | "altKey" | "shiftKey" | "metaKey", boolean>>;
const press = (code: string, mods: Mods = {}) =>
  comboFromKeyEvent({ code, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, ...mods });

describe("comboFromKeyEvent", () => {
  it.each([
    ["KeyV", { ctrlKey: true, altKey: true }, "Ctrl+Alt+V"],
    ["F5", { ctrlKey: true, shiftKey: true }, "Ctrl+Shift+F5"],
    ["F24", { altKey: true }, "Alt+F24"],
    ["F1", { shiftKey: true }, "Shift+F1"],
    ["Digit0", { metaKey: true }, "Super+0"],
    ["KeyZ", { shiftKey: true, metaKey: true, altKey: true, ctrlKey: true }, "Ctrl+Alt+Shift+Super+Z"],
    ["KeyQ", { altKey: true }, "Alt+Q"], // the key in the place of Latin Q, whatever the layout types there
    ["KeyA", {}, null],
    ["F5", {}, null],
    ["F25", { ctrlKey: true }, null],
    ["F0", { ctrlKey: true }, null],
    ["Numpad1", { ctrlKey: true }, null],
    ["Space", { ctrlKey: true }, null],
    ["ArrowUp", { ctrlKey: true }, null],
    ["Comma", { ctrlKey: true }, null],
    ["ControlLeft", { ctrlKey: true }, null],
    ["", { ctrlKey: true }, null],
  ] as [string, Mods, string | null][])("%s %j → %j", (code, mods, combo) => {
    expect(press(code, mods)).toBe(combo);
  });

  it.each([
    ["Control", true],
    ["Alt", true],
    ["Shift", true],
    ["Meta", true],
    ["AltGraph", false],
    ["a", false],
  ])("%s is a modifier alone: %s", (key, modifier) => {
    expect(isModifierKey(key)).toBe(modifier);
  });
});

describe("patches", () => {
  it.each([
    [
      "a recorded shortcut",
      shortcutPatch("captureRegion", "Ctrl+Shift+F5"),
      { shortcuts: { captureRegion: "Ctrl+Shift+F5" } },
    ],
    [
      "Reset, all three in one patch",
      resetShortcutsPatch(),
      { shortcuts: { openHistory: "Ctrl+Alt+V", captureRegion: "Ctrl+Alt+A", captureFullscreen: "Ctrl+Alt+F" } },
    ],
    ["an empty item limit", maxItemsPatch(""), { history: { maxItems: 0 } }],
    ["a typed item limit", maxItemsPatch("750"), { history: { maxItems: 750 } }],
    ["an out-of-range limit, left to the core", maxItemsPatch("10"), { history: { maxItems: 10 } }],
    ["a limit the field could not read", maxItemsPatch("", true), { history: { maxItems: null } }],
    ["text that is no number", maxItemsPatch("abc"), { history: { maxItems: null } }],
    [
      "ignored apps",
      ignoredAppsPatch("  KeePass.exe \n\n\r\n 1Password.exe\r\n   \n"),
      { history: { ignoredApps: ["KeePass.exe", "1Password.exe"] } },
    ],
    ["no ignored apps", ignoredAppsPatch(" \n "), { history: { ignoredApps: [] } }],
    [
      "paste keys",
      pasteKeysPatch(" mytool = Ctrl+Shift+V \r\n\n  my=tool=Shift+Insert\n lonely \n"),
      {
        history: {
          pasteKeys: [
            { app: "mytool", keys: "Ctrl+Shift+V" },
            { app: "my=tool", keys: "Shift+Insert" },
            { app: "lonely", keys: "" },
          ],
        },
      },
    ],
    ["no paste keys", pasteKeysPatch(" \n "), { history: { pasteKeys: [] } }],
    ["a blank save folder", saveDirPatch("   "), { capture: { saveDir: null } }],
    ["a save folder", saveDirPatch("  D:\\Shots  "), { capture: { saveDir: "D:\\Shots" } }],
    ["a file name pattern", fileNamePatternPatch(" shot_{HH}{mm} "), { capture: { fileNamePattern: "shot_{HH}{mm}" } }],
  ])("%s", (_, patch, want) => {
    expect(patch).toEqual(want);
  });
});

describe("openFolderErrorText", () => {
  it.each([
    [
      "internal error: could not start xdg-open: No such file or directory",
      "Folder data tidak bisa dibuka: program pembuka folder xdg-open (paket xdg-utils) tidak dapat dijalankan. Pastikan program itu terpasang, lalu coba lagi. Detail: internal error: could not start xdg-open: No such file or directory",
    ],
    [
      "internal error: could not start /opt/bin/opener: Permission denied",
      "Folder data tidak bisa dibuka: program pembuka folder /opt/bin/opener tidak dapat dijalankan. Pastikan program itu terpasang, lalu coba lagi. Detail: internal error: could not start /opt/bin/opener: Permission denied",
    ],
    // Other failures are the core's own words.
    ["io error: no file manager", "io error: no file manager"],
  ])("%s", (text, shown) => expect(openFolderErrorText(text)).toBe(shown));
});

describe("size limits", () => {
  it.each([
    ["a whole number of KB", sizeLimitPatch("maxTextBytes", "64"), { history: { maxTextBytes: 65536 } }],
    ["a decimal KB rounds to a byte", sizeLimitPatch("maxTextBytes", " 1.5 "), { history: { maxTextBytes: 1536 } }],
    ["MB for images", sizeLimitPatch("maxImageBytes", "50"), { history: { maxImageBytes: 52428800 } }],
    ["empty is 0, raised by the core", sizeLimitPatch("maxImageBytes", ""), { history: { maxImageBytes: 0 } }],
    [
      "out of range, left to the core",
      sizeLimitPatch("maxTextBytes", "99999"),
      { history: { maxTextBytes: 102398976 } },
    ],
    ["no number", sizeLimitPatch("maxTextBytes", "1e"), { history: { maxTextBytes: null } }],
    ["unreadable field", sizeLimitPatch("maxImageBytes", "", true), { history: { maxImageBytes: null } }],
  ])("%s", (_, patch, want) => expect(patch).toEqual(want));

  it("shows stored bytes in the field's unit", () => {
    expect(sizeLimitText("maxTextBytes", 1048576)).toBe("1024");
    expect(sizeLimitText("maxTextBytes", 1500)).toBe("1.46");
    expect(sizeLimitText("maxImageBytes", 52428800)).toBe("50");
  });

  it.each([
    ["kept as typed", "64", false, 65536, 65536, null],
    ["raised into range", "0.5", false, 1024, 1024, "Di luar 1–10240 KB: disimpan 1 KB."],
    ["an empty field raised", "", false, 1024, 1024, "Di luar 1–10240 KB: disimpan 1 KB."],
    ["lowered into range", "20000", false, 10485760, 10485760, "Di luar 1–10240 KB: disimpan 10240 KB."],
    ["refused", "-3", false, null, 65536, "Isi angka 1–10240 KB; tetap 64 KB."],
    ["unreadable", "", true, null, 65536, "Isi angka 1–10240 KB; tetap 64 KB."],
  ] as const)("says why the field shows another value: %s", (_, typed, bad, stored, kept, want) =>
    expect(sizeLimitNote("maxTextBytes", typed, bad, stored, kept)).toBe(want),
  );
});
