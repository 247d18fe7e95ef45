import { describe, expect, it } from "vitest";
import {
  displayAppName,
  filesSuffix,
  imageDescription,
  isWebAddress,
  keyAction,
  middleCut,
  moveSelection,
  relativeTime,
  reuseItems,
  selectionAfterLoad,
  shownPreview,
  sizeText,
  thumbRatio,
} from "../../src/popup/logic";
import { skippedText } from "../../src/popup/skipped";
import { byteSizeText, sizeOverLimit } from "../../src/shared/byte_size";
import type { ClipItem } from "../../src/shared/types";

const NOW = 1_750_000_000_000;
const S = 1000;
const M = 60 * S;
const H = 60 * M;

describe("relativeTime", () => {
  it.each([
    [0, "baru saja"],
    [-5 * M, "baru saja"], // a clock that went back shows no negative time
    [59 * S, "baru saja"],
    [59.4 * S, "baru saja"],
    [59.5 * S, "1 mnt lalu"], // 59.5 s rounds up to 60 s
    [89 * S, "1 mnt lalu"],
    [90 * S, "2 mnt lalu"],
    [59 * M, "59 mnt lalu"],
    [59.5 * M, "1 jam lalu"],
    [23 * H, "23 jam lalu"],
    [23.5 * H, "kemarin"],
    [24 * H, "kemarin"],
    [35 * H, "kemarin"],
    [36 * H, "2 hari lalu"],
    [10 * 24 * H, "10 hari lalu"],
  ])("%d ms ago → %s", (ago, text) => {
    expect(relativeTime(NOW - ago, NOW)).toBe(text);
  });
});

describe("displayAppName", () => {
  it.each([
    [undefined, null],
    [null, null],
    ["", null],
    ["slack.exe", "slack"],
    ["Vornic.EXE", "Vornic"],
    ["my.exe.tool", "my.exe.tool"],
    ["app.exe.exe", "app.exe"],
    ["xclip", "xclip"],
    ["vornic:capture", "Tangkapan layar"],
  ])("%j → %j", (app, shown) => {
    expect(displayAppName(app)).toBe(shown);
  });
});

describe("isWebAddress", () => {
  it.each([
    ["https://example.org", true],
    ["http://x", true],
    ["  HTTPS://Example.org/a?b=c  \n", true],
    ["http://", false],
    ["https:/example.org", false],
    ["ftp://example.org", false],
    ["see https://example.org", false],
    ["https://example.org/a b", false],
    ["https://example.org\nhttps://example.com", false],
    ["https://exa\u00a0mple.org", false],
    ["", false],
  ])("%j → %s", (preview, link) => {
    expect(isWebAddress(preview)).toBe(link);
  });
});

describe("row texts", () => {
  it.each([
    [{ kind: "files", fileCount: 1 }, ""],
    [{ kind: "files", fileCount: 3 }, " +2 lainnya"],
    [{ kind: "files" }, ""],
    [{ kind: "text", fileCount: 3 }, ""],
  ] as [Pick<ClipItem, "kind" | "fileCount">, string][])("files suffix of %j is %j", (item, suffix) => {
    expect(filesSuffix(item)).toBe(suffix);
  });

  it.each([
    [{ kind: "image", width: 1920, height: 1080 }, "1920×1080"],
    [{ kind: "image", width: 0, height: 0 }, null],
    [{ kind: "image" }, null],
    [{ kind: "text", width: 5, height: 5 }, null],
  ] as [Pick<ClipItem, "kind" | "width" | "height">, string | null][])("size of %j is %j", (item, size) => {
    expect(sizeText(item)).toBe(size);
  });
});

describe("keyAction", () => {
  const key = (k: string, mods: Partial<Record<"shiftKey" | "ctrlKey" | "metaKey" | "altKey", boolean>> = {}) =>
    keyAction({ key: k, shiftKey: false, ctrlKey: false, metaKey: false, ...mods });
  it.each([
    ["ArrowDown", {}, { kind: "move", by: 1 }, true],
    ["ArrowUp", {}, { kind: "move", by: -1 }, true],
    ["Enter", {}, { kind: "activate", mode: "paste" }, true],
    ["Enter", { shiftKey: true }, { kind: "activate", mode: "copy" }, true],
    ["Enter", { ctrlKey: true }, { kind: "activate", mode: "paste" }, true],
    ["Enter", { altKey: true }, { kind: "activate", mode: "text" }, true],
    ["Enter", { altKey: true, shiftKey: true }, { kind: "activate", mode: "text" }, true],
    ["Escape", {}, { kind: "escape" }, false],
    ["Delete", {}, { kind: "delete" }, false],
    ["p", { ctrlKey: true }, { kind: "pin" }, true],
    ["P", { ctrlKey: true, shiftKey: true }, { kind: "pin" }, true],
    ["p", { metaKey: true }, { kind: "pin" }, true],
    ["e", { ctrlKey: true }, { kind: "edit" }, true],
    ["E", { metaKey: true }, { kind: "edit" }, true],
    ["t", { ctrlKey: true }, { kind: "pinToScreen" }, true],
    ["1", { ctrlKey: true }, { kind: "activate", mode: "paste", row: 0 }, true],
    ["9", { metaKey: true }, { kind: "activate", mode: "paste", row: 8 }, true],
    ["Tab", {}, { kind: "stay" }, true],
    ["Tab", { shiftKey: true }, { kind: "stay" }, true],
    ["r", { ctrlKey: true }, { kind: "reveal" }, true],
    ["R", { ctrlKey: true, shiftKey: true }, { kind: "reveal" }, true],
  ] as const)("%s %j", (k, mods, action, suppress) => {
    expect(key(k, mods)).toEqual({ action, suppress });
  });

  it.each([["p"], ["1"], ["0"], ["Backspace"], ["a"], ["r"], ["e"]])(
    "%s alone or with Ctrl+0 is left to the search box",
    (k) => {
      expect(key(k)).toBeNull();
      if (k === "0") expect(key(k, { ctrlKey: true })).toBeNull();
    },
  );
});

describe("selection", () => {
  const items = (...ids: number[]) => ids.map((id) => ({ id }) as ClipItem);
  it.each([
    ["keeps the named item wherever it moved", items(3, 1, 2), 2, 1, 1],
    ["falls back to the index when the named item is gone", items(3, 2), 1, 9, 1],
    ["clamps after the last row was deleted", items(1, 2), 2, undefined, 1],
    ["is 0 for an empty list", [], 4, undefined, 0],
    ["keeps the index otherwise", items(1, 2, 3), 1, undefined, 1],
  ] as [string, ClipItem[], number, number | undefined, number][])("after a load it %s", (_, list, sel, keep, want) => {
    expect(selectionAfterLoad(list, sel, keep)).toBe(want);
  });

  it.each([
    [0, 1, 0, 0],
    [0, -1, 3, 0],
    [2, 1, 3, 2],
    [1, 1, 3, 2],
    [2, -1, 3, 1],
  ] as [number, 1 | -1, number, number][])("from %d by %d over %d rows → %d", (sel, by, count, want) => {
    expect(moveSelection(sel, by, count)).toBe(want);
  });
});

describe("middleCut", () => {
  const long = `${"a".repeat(150)}-laporan-akhir.pdf`;
  it.each([
    ["short.txt", 60, "short.txt"],
    ["x".repeat(60), 60, "x".repeat(60)],
    [long, 60, `${"a".repeat(40)}…a-laporan-akhir.pdf`],
    // Without an extension the tail is a third of what is kept.
    ["b".repeat(100), 31, `${"b".repeat(20)}…${"b".repeat(10)}`],
    // A very long extension takes at most half.
    [`name.${"e".repeat(80)}`, 21, `name.eeeee…${"e".repeat(10)}`],
  ])("%s at most %d → %s", (name, max, want) => {
    const cut = middleCut(name, max);
    expect(cut).toBe(want);
    expect(Array.from(cut).length).toBeLessThanOrEqual(max);
  });

  it("never splits a character made of two UTF-16 units", () => {
    const cut = middleCut("😀".repeat(100), 21);
    expect(Array.from(cut)).toHaveLength(21);
    expect(cut).not.toMatch(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])/);
  });
});

describe("image rows", () => {
  it.each([
    [{ width: 1920, height: 1080 }, 1920 / 1080],
    [{ width: 40, height: 800 }, 1],
    [{ width: 8000, height: 100 }, 5],
    [{}, 16 / 9],
    [{ width: 0, height: 0 }, 16 / 9],
  ])("the thumbnail box of %j has the ratio %d", (size, ratio) => {
    expect(thumbRatio(size)).toBeCloseTo(ratio);
  });

  const image = (extra: Partial<ClipItem>): ClipItem => ({
    id: 1,
    kind: "image",
    preview: "",
    pinned: false,
    byteSize: 1,
    createdAt: 0,
    lastUsedAt: 0,
    ...extra,
  });
  it.each([
    [image({ width: 800, height: 600, sourceApp: "Paint.EXE", pinned: true }), "800×600, Paint, kemarin, di-pin"],
    [image({}), "kemarin"],
  ])("describes %j as %s", (item, text) => {
    expect(imageDescription(item, "kemarin")).toBe(text);
  });
});

describe("reuseItems", () => {
  const a = { id: 1, kind: "text", preview: "a", pinned: false, byteSize: 1, createdAt: 1, lastUsedAt: 1 } as ClipItem;
  const b = { ...a, id: 2, preview: "b" };
  it("keeps the objects of unchanged items and takes changed or new ones as they come", () => {
    const next = [{ ...b }, { ...a, pinned: true }, { ...a, id: 3 }];
    const out = reuseItems([a, b], next);
    expect(out[0]).toBe(b);
    expect(out[1]).toBe(next[1]);
    expect(out[2]).toBe(next[2]);
    expect(out).toEqual(next);
  });

  it("treats a member that appeared or went away as a change", () => {
    const withApp = { ...a, sourceApp: "x" };
    expect(reuseItems([a], [withApp])[0]).toBe(withApp);
    expect(reuseItems([withApp], [{ ...a }])[0]).not.toBe(withApp);
  });
});

describe("a copy left out for its size", () => {
  it.each([
    [512, "512 B"],
    [1024, "1 KB"],
    [1536, "1,5 KB"],
    [1048576, "1 MB"],
    [2_500_000, "2,4 MB"],
    [209715200, "200 MB"],
  ])("%i bytes read %s", (n, want) => expect(byteSizeText(n)).toBe(want));

  it("names what, how large, the limit and when; sizes that round alike are told in bytes", () => {
    const now = Date.UTC(2026, 5, 1, 12);
    expect(skippedText({ kind: "files", size: 12001, limit: 1024, at: now - 2 * 3_600_000 }, now)).toBe(
      "Salinan terakhir tidak disimpan (2 jam lalu): daftar file 11,7 KB lebih besar dari batas 1 KB. " +
        "Batasnya bisa diubah di Settings › History.",
    );
    expect(sizeOverLimit(1025, 1024)).toEqual(["1.025 byte", "1.024 byte"]);
    expect(sizeOverLimit(52428801, 52428800)).toEqual(["52.428.801 byte", "52.428.800 byte"]);
  });
});

describe("shownPreview", () => {
  const masked = { id: 7, preview: "token GitHub ••••a3f9" };
  it("shows a secret's text only on its own row while it is revealed", () => {
    expect(shownPreview(masked, null)).toBe("token GitHub ••••a3f9");
    expect(shownPreview(masked, { id: 7, text: "ghp_abc" })).toBe("ghp_abc");
    expect(shownPreview({ id: 8, preview: "lain" }, { id: 7, text: "ghp_abc" })).toBe("lain");
  });
});
