import { describe, expect, it } from "vitest";
import {
  cursorAt,
  newEditor,
  nudge,
  pointerDown,
  pointerMove,
  pointerUp,
  type EditorState,
} from "../../src/overlay/editor";
import { handleAt, resizeRect } from "../../src/overlay/handles";
import { handleKey, type KeyInput } from "../../src/overlay/keys";
import { badgePosition, badgeText, stackToolbar, toolbarPosition } from "../../src/overlay/placement";
import { framePixels } from "../../src/annotate/geometry";
import { PhysicalPointer } from "../../src/overlay/physical_pointer";

const WIN = { w: 1000, h: 600 };
const TB = { w: 700, h: 46 };

function editing(sel = { x: 100, y: 100, w: 200, h: 100 }): EditorState {
  const st = newEditor();
  st.phase = "edit";
  st.sel = sel;
  return st;
}

describe("toolbar placement", () => {
  it.each([
    ["below", { x: 100, y: 100, w: 200, h: 100 }, { left: 100, top: 212 }],
    ["above when below leaves the window", { x: 100, y: 400, w: 200, h: 200 }, { left: 100, top: 342 }],
    ["inside near the bottom when neither fits", { x: 0, y: 0, w: 1000, h: 600 }, { left: 8, top: 542 }],
    ["kept 8 px from the right edge", { x: 600, y: 100, w: 300, h: 100 }, { left: 292, top: 212 }],
    ["kept 8 px from the left edge", { x: 2, y: 100, w: 300, h: 100 }, { left: 8, top: 212 }],
  ])("%s", (_n, sel, want) => {
    expect(toolbarPosition(sel, TB, WIN)).toEqual(want);
  });

  it("keeps the toolbar at 8 px when it is wider than the window", () => {
    expect(toolbarPosition({ x: 300, y: 10, w: 10, h: 10 }, { w: 1200, h: 46 }, WIN).left).toBe(8);
  });

  it("goes to two rows only when one row would not fit between the 8 px margins", () => {
    expect(stackToolbar(1000, 1016)).toBe(false);
    expect(stackToolbar(1000, 1015)).toBe(true);
    expect(stackToolbar(0, 300)).toBe(false);
  });

  it("puts the badge above the selection, or inside it near the top", () => {
    expect(badgePosition({ x: 5, y: 31, w: 1, h: 1 })).toEqual({ left: 5, top: 3 });
    expect(badgePosition({ x: 5, y: 30, w: 1, h: 1 })).toEqual({ left: 5, top: 36 });
    expect(badgeText({ x: 0, y: 0, w: 200, h: 100 }, 1.5)).toBe("300 × 150");
    expect(badgeText({ x: 0, y: 0, w: 101, h: 33 }, 1.5)).toBe("152 × 50");
  });
});

describe("handles", () => {
  it("finds the first handle in order within 8 px", () => {
    const r = { x: 100, y: 100, w: 200, h: 100 };
    expect(handleAt(r, { x: 108, y: 92 })).toBe("nw");
    expect(handleAt(r, { x: 200, y: 205 })).toBe("s");
    expect(handleAt(r, { x: 109, y: 100 })).toBeNull();
    // On a tiny selection all handles overlap: nw wins.
    expect(handleAt({ x: 10, y: 10, w: 4, h: 4 }, { x: 12, y: 12 })).toBe("nw");
  });

  it("moves the named sides and flips past the opposite edge", () => {
    const r = { x: 100, y: 100, w: 200, h: 100 };
    expect(resizeRect(r, "e", { x: 350, y: 0 })).toEqual({ x: 100, y: 100, w: 250, h: 100 });
    expect(resizeRect(r, "nw", { x: 350, y: 250 })).toEqual({ x: 300, y: 200, w: 50, h: 50 });
  });
});

describe("pointer", () => {
  it("moves the selection with the select tool, kept inside the window", () => {
    const st = editing();
    st.tool = "select";
    expect(pointerDown(st, { x: 150, y: 150 })).toBe("page");
    pointerMove(st, { x: -500, y: 2000 }, false, WIN);
    expect(st.sel).toEqual({ x: 0, y: 500, w: 200, h: 100 });
    pointerUp(st);
    expect(st.drag).toBeNull();
  });

  it("does nothing outside the selection with a drawing tool", () => {
    const st = editing();
    expect(pointerDown(st, { x: 500, y: 500 })).toBe("none");
    expect(st.drag).toBeNull();
  });

  it("drags a drawing with only the canvas repainted", () => {
    const st = editing();
    expect(pointerDown(st, { x: 150, y: 150 })).toBe("canvas");
    expect(pointerMove(st, { x: 250, y: 150 }, false, WIN)).toBe("canvas");
    pointerUp(st);
    expect(st.anns).toHaveLength(1);
  });

  it.each([
    ["select", { x: 150, y: 150 }, "move"],
    ["text", { x: 150, y: 150 }, "text"],
    ["arrow", { x: 150, y: 150 }, "crosshair"],
    ["select", { x: 500, y: 500 }, "crosshair"],
    ["arrow", { x: 500, y: 500 }, "default"],
    ["arrow", { x: 300, y: 200 }, "nwse-resize"],
    ["text", { x: 300, y: 150 }, "ew-resize"],
  ] as const)("shows the %s tool's cursor at %o as %s", (tool, p, cursor) => {
    const st = editing();
    st.tool = tool;
    expect(cursorAt(st, p)).toBe(cursor);
  });
});

describe("keyboard", () => {
  const key = (k: string, mods: Partial<KeyInput> = {}): KeyInput => ({
    key: k,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    ...mods,
  });
  function press(st: EditorState, e: KeyInput) {
    const done: string[] = [];
    const r = handleKey(e, st, WIN, { cancel: () => done.push("cancel"), commit: (a) => done.push(a) });
    return { r, done };
  }

  it.each([
    ["Escape", key("Escape"), "cancel", false],
    ["Enter", key("Enter"), "copy", true],
    ["Ctrl+C", key("c", { ctrlKey: true }), "copy", true],
    ["Command+C", key("C", { metaKey: true }), "copy", true],
    ["Ctrl+S", key("s", { ctrlKey: true }), "save", true],
    ["Ctrl+T", key("t", { ctrlKey: true }), "pin", true],
  ])("%s", (_n, e, action, suppress) => {
    expect(press(editing(), e)).toEqual({ r: { suppress }, done: [action] });
  });

  it("leaves Enter and Space to a focused button, but still copies on Ctrl+C and cancels on Escape", () => {
    const on = { onControl: true };
    expect(press(editing(), key("Enter", on))).toEqual({ r: { suppress: false }, done: [] });
    expect(press(editing(), key(" ", on))).toEqual({ r: { suppress: false }, done: [] });
    expect(press(editing(), key("c", { ...on, ctrlKey: true })).done).toEqual(["copy"]);
    expect(press(editing(), key("Escape", on)).done).toEqual(["cancel"]);
  });

  it("undoes with Ctrl+Z and redoes with Ctrl+Shift+Z or Ctrl+Y", () => {
    const st = editing();
    st.anns.push({ type: "counter", x: 1, y: 1, n: 1, color: "#000000" });
    press(st, key("z", { ctrlKey: true }));
    expect([st.anns.length, st.redo.length]).toEqual([0, 1]);
    press(st, key("Z", { ctrlKey: true, shiftKey: true }));
    expect([st.anns.length, st.redo.length]).toEqual([1, 0]);
    press(st, key("z", { metaKey: true }));
    press(st, key("y", { ctrlKey: true }));
    expect(st.anns).toHaveLength(1);
  });

  it("takes tools, colours and widths only while editing and without Ctrl", () => {
    const st = editing();
    press(st, key("R"));
    press(st, key("8"));
    press(st, key("["));
    press(st, key("["));
    expect([st.tool, st.color, st.widthIdx]).toEqual(["rect", "#ffffff", 0]);
    for (let i = 0; i < 3; i++) press(st, key("]"));
    expect(st.widthIdx).toBe(2);
    expect(press(st, key("v", { ctrlKey: true })).r).toBeNull();
    expect(st.tool).toBe("rect");
    const selecting = newEditor();
    expect(press(selecting, key("r")).r).toBeNull();
    expect(press(selecting, key("ArrowLeft")).r).toBeNull();
    expect(selecting.tool).toBe("arrow");
  });

  it("nudges by 1 px, 10 px with Shift, never out of the window", () => {
    const st = editing({ x: 5, y: 595 - 100, w: 200, h: 100 });
    expect(press(st, key("ArrowLeft", { shiftKey: true })).r).toEqual({ suppress: true });
    press(st, key("ArrowDown"));
    expect(st.sel).toMatchObject({ x: 0, y: 496 });
    for (let i = 0; i < 10; i++) press(st, key("ArrowDown", { shiftKey: true }));
    expect(st.sel).toMatchObject({ y: 500 });
    nudge(st, 5000, 0, WIN);
    expect(st.sel).toMatchObject({ x: 800 });
  });
});

describe("the picture is exactly the physical pixels selected", () => {
  // Drags in physical pixels (from, to) at odd offsets, the page positions being those divided by the
  // scale: the picture must be the very pixels dragged over.
  const DRAGS: [number, number, number, number][] = [
    [301, 241, 401, 341],
    [300, 240, 700, 440],
    [333, 211, 634, 362],
    [1, 1, 2, 2],
    [7, 13, 1207, 8],
  ];
  const SCALES = [1, 1.25, 1.5, 1.75, 2];
  const cases = SCALES.flatMap((k) => DRAGS.map((d) => [k, d] as const));
  it.each(cases)("at %s: %j", (k, [x0, y0, x1, y1]) => {
    const st = newEditor();
    const win = { w: 4000 / k, h: 3000 / k };
    pointerDown(st, { x: x0 / k, y: y0 / k });
    pointerMove(st, { x: x1 / k, y: y1 / k }, false, win);
    const want = { x: Math.min(x0, x1), y: Math.min(y0, y1), w: Math.abs(x1 - x0), h: Math.abs(y1 - y0) };
    expect(framePixels(st.sel!, k)).toEqual(want);
    expect(badgeText(st.sel!, k)).toBe(`${want.w} × ${want.h}`);
    // Moved by whole page pixels (arrow keys), the picture keeps its size.
    nudge(st, 1, -1, win);
    nudge(st, 10, 10, win);
    expect(framePixels(st.sel!, k)).toMatchObject({ w: want.w, h: want.h });
  });

  it.each([
    // Whole CSS pixels at 150 %: edges at 301.5 and 400.5 are pixels 302 and 401.
    [{ x: 201, y: 161, w: 66, h: 66 }, 1.5, { x: 302, y: 242, w: 99, h: 99 }],
    [{ x: 200, y: 160, w: 67, h: 67 }, 1.5, { x: 300, y: 240, w: 101, h: 101 }],
    // 100.5 pixels wide from a half pixel: the size rounded alone said 101, the edges 302 and 402 give 100.
    [{ x: 201, y: 161, w: 67, h: 67 }, 1.5, { x: 302, y: 242, w: 100, h: 100 }],
    [{ x: 0.4, y: 0.4, w: 1.2, h: 1.2 }, 1, { x: 0, y: 0, w: 2, h: 2 }],
    [{ x: 11, y: 7, w: 9, h: 3 }, 1.25, { x: 14, y: 9, w: 11, h: 4 }],
  ])("rounds each edge of %j at %s on its own; the size is the distance between them", (sel, k, want) => {
    expect(framePixels(sel, k)).toEqual(want);
    expect(badgeText(sel, k)).toBe(`${want.w} × ${want.h}`);
  });
});

describe("the pointer in physical pixels", () => {
  it("takes the newest physical position within a page pixel of the event, else none", () => {
    const p = new PhysicalPointer(3);
    expect(p.worthWaiting).toBe(false);
    p.offered = true;
    expect(p.worthWaiting).toBe(true);
    p.silent = true;
    expect(p.worthWaiting).toBe(false);
    expect(p.match({ x: 201, y: 161 }, 1.5)).toBeNull();
    expect(p.refine({ x: 201, y: 161 }, 1.5)).toEqual({ x: 201, y: 161 });
    let heard = 0;
    p.onHear = () => heard++;
    p.hear({ x: 301, y: 241 });
    p.hear({ x: 302, y: 242 });
    expect(heard).toBe(2);
    expect(p.worthWaiting).toBe(true);
    // Both lie within the event's page pixel: the newer one counts.
    expect(p.match({ x: 201, y: 161 }, 1.5)).toEqual({ x: 302 / 1.5, y: 242 / 1.5 });
    // An event elsewhere (its physical position not heard yet) has none.
    expect(p.match({ x: 267, y: 227 }, 1.5)).toBeNull();
    p.hear({ x: 401, y: 341 });
    expect(p.match({ x: 267, y: 227 }, 1.5)).toEqual({ x: 401 / 1.5, y: 341 / 1.5 });
    // Only the last few are kept.
    p.hear({ x: 10, y: 10 });
    p.hear({ x: 20, y: 20 });
    expect(p.match({ x: 201, y: 161 }, 1.5)).toBeNull();
  });
});
