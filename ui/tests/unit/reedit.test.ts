import { describe, expect, it } from "vitest";
import { fromDocument, toDocument, type EditDocument } from "../../src/annotate/document";
import { framePixels } from "../../src/annotate/geometry";
import { commitText, redo, undo } from "../../src/annotate/layer";
import { hits, moved, restyled } from "../../src/annotate/shapes";
import type { Annotation, LineAnnotation } from "../../src/annotate/types";
import { newEditor, pointerDown, pointerMove, pointerUp, type EditorState } from "../../src/overlay/editor";
import { handleKey, type KeyInput } from "../../src/overlay/keys";
import { NOTICE_NEWER, NOTICE_UNREADABLE, reopen } from "../../src/overlay/reopen";

const WIN = { w: 1280, h: 720 };
const P = (x: number, y: number) => ({ x, y });
const key = (k: string, mods: Partial<KeyInput> = {}): KeyInput => ({
  key: k,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  ...mods,
});
const press = (st: EditorState, k: KeyInput) => handleKey(k, st, WIN, { cancel() {}, commit() {} });

// The screenshot of the journeys: an arrow, a rectangle, a text and two counters.
const SHAPES: Annotation[] = [
  { type: "arrow", x1: 110, y1: 110, x2: 200, y2: 150, color: "#ff4d50", width: 4 },
  { type: "rect", x: 220, y: 120, w: 60, h: 40, color: "#5294ff", width: 4 },
  { type: "text", x: 120, y: 170, text: "Klik di sini", color: "#ffffff", size: 24, wrap: 180 },
  { type: "counter", x: 130, y: 130, n: 1, color: "#facc00" },
  { type: "counter", x: 260, y: 180, n: 2, color: "#facc00" },
];
const SEL = { x: 100, y: 100, w: 200.5, h: 100 };

function reopened(scale = 1.5): EditorState {
  const doc = toDocument(SEL, SHAPES, scale);
  const st = newEditor();
  reopen(st, { clipId: 7, placed: doc.source, document: JSON.parse(JSON.stringify(doc)), notice: null }, scale);
  return st;
}

function drag(st: EditorState, from: [number, number], to: [number, number]) {
  pointerDown(st, P(...from));
  pointerMove(st, P(...to), false, WIN);
  pointerUp(st);
}

describe("the annotations' document", () => {
  it("gives back the same selection and shapes, number for number, where nothing moved", () => {
    const st = reopened(1.5);
    expect(st.phase).toBe("edit");
    expect(st.sel).toEqual(SEL);
    expect(st.anns).toEqual(SHAPES);
    // The document names the frame pixels the picture covers, as the export crops them.
    expect(toDocument(SEL, SHAPES, 1.5).source).toEqual(framePixels(SEL, 1.5));
  });

  it("keeps each shape on the same picture pixels when opened elsewhere or at another scale", () => {
    const doc: EditDocument = toDocument(SEL, SHAPES, 2);
    // The picture laid 40 frame px further left and 10 px higher, on a monitor at 100 %.
    const placed = { ...doc.source, x: doc.source.x - 40, y: doc.source.y - 10 };
    const { sel, anns } = fromDocument(doc, placed, 1);
    expect(sel).toEqual({ x: placed.x, y: placed.y, w: placed.w, h: placed.h });
    const arrow = anns[0] as LineAnnotation;
    // On the picture: (110 * 2 - 200, ...) frame px from its left edge, before and after.
    expect(arrow.x1 - sel.x).toBeCloseTo(110 * 2 - doc.source.x);
    expect(arrow.y2 - sel.y).toBeCloseTo(150 * 2 - doc.source.y);
    expect(arrow.width).toBe(8);
    expect((anns[2] as Extract<Annotation, { type: "text" }>).size).toBe(48);
    expect((anns[2] as Extract<Annotation, { type: "text" }>).wrap).toBe(360);
  });

  it("writes only the shapes' own members, so the core's strict reader takes them", () => {
    const doc = toDocument(
      SEL,
      [{ type: "text", x: 1, y: 2, text: "a", color: "#000000", size: 16, wrap: undefined }],
      1,
    );
    expect(Object.keys(doc.annotations[0])).toEqual(["type", "x", "y", "text", "color", "size"]);
    expect(Object.keys(doc)).toEqual(["version", "scale", "source", "selection", "annotations"]);
  });

  it("keeps a blur's seed through the document, whether it opens in place or elsewhere", () => {
    const blur = {
      type: "blur",
      x: 120,
      y: 110,
      w: 50,
      h: 30,
      color: "#000000",
      width: 4,
      seed: "0f1e2d3c4b5a69788796a5b4c3d2e1f0",
    };
    const doc: EditDocument = JSON.parse(JSON.stringify(toDocument(SEL, [blur as Annotation], 1.5)));
    expect(doc.annotations[0]).toEqual(blur);
    expect(fromDocument(doc, doc.source, 1.5).anns).toEqual([blur]);
    expect(fromDocument(doc, { ...doc.source, x: doc.source.x - 40 }, 1).anns[0]).toMatchObject({ seed: blur.seed });
  });

  it("gives a blur kept without a seed a fresh one of its own when it opens", () => {
    const { seed: _, ...older } = { type: "blur", x: 120, y: 110, w: 50, h: 30, color: "#000000", width: 4, seed: "" };
    const doc: EditDocument = { ...toDocument(SEL, [], 1.5), annotations: [older as Annotation, older as Annotation] };
    for (const placed of [doc.source, { ...doc.source, x: 0 }]) {
      const anns = fromDocument(doc, placed, 1.5).anns as Extract<Annotation, { type: "blur" }>[];
      expect(anns[0].seed).toMatch(/^[0-9a-f]{32}$/);
      expect(anns[1].seed).toMatch(/^[0-9a-f]{32}$/);
      expect(anns[0].seed).not.toBe(anns[1].seed);
    }
    expect(doc.annotations[0]).not.toHaveProperty("seed");
  });

  it.each([
    ["plain image", null, null],
    ["newer document", "newer", NOTICE_NEWER],
    ["unreadable document", "unreadable", NOTICE_UNREADABLE],
  ] as const)("opens a %s as a picture to draw on, with its word", (_n, notice, word) => {
    const st = newEditor();
    st.anns = [SHAPES[0]];
    const said = reopen(st, { clipId: 1, placed: { x: 30, y: 60, w: 300, h: 150 }, document: null, notice }, 1.5);
    expect(said).toBe(word);
    expect(st.sel).toEqual({ x: 20, y: 40, w: 200, h: 100 });
    expect(st.anns).toEqual([]);
    expect(st.phase).toBe("edit");
  });
});

describe("taking a shape", () => {
  it.each([
    ["arrow on its line", SHAPES[0], P(155, 130), true],
    ["arrow beside its line", SHAPES[0], P(155, 145), false],
    ["rectangle on its outline", SHAPES[1], P(221, 140), true],
    ["rectangle inside its empty frame", SHAPES[1], P(250, 140), false],
    ["text on its words", SHAPES[2], P(130, 180), true],
    ["text below its line", SHAPES[2], P(130, 210), false],
    ["counter on its disc", SHAPES[3], P(138, 136), true],
    ["counter past its disc", SHAPES[3], P(150, 130), false],
    ["blur anywhere inside", { type: "blur", x: 0, y: 0, w: 10, h: 10, color: "#000000", width: 4 }, P(5, 5), true],
    ["pen on its stroke", { type: "pen", pts: [0, 0, 10, 0, 10, 10], color: "#000000", width: 4 }, P(10, 5), true],
    ["pen off its stroke", { type: "pen", pts: [0, 0, 10, 0, 10, 10], color: "#000000", width: 4 }, P(0, 10), false],
    ["ellipse on its curve", { type: "ellipse", x: 0, y: 0, w: 40, h: 20, color: "#000000", width: 4 }, P(20, 1), true],
    [
      "ellipse at its middle",
      { type: "ellipse", x: 0, y: 0, w: 40, h: 20, color: "#000000", width: 4 },
      P(20, 10),
      false,
    ],
  ] as [string, Annotation, { x: number; y: number }, boolean][])("%s", (_n, a, p, want) => {
    expect(hits(a, p)).toBe(want);
  });

  it("moves and restyles as new records and leaves what it does not change", () => {
    const pen: Annotation = { type: "pen", pts: [1, 2, 3, 4], color: "#000000", width: 2 };
    expect(moved(pen, 10, -1)).toEqual({ ...pen, pts: [11, 1, 13, 3] });
    expect(restyled(SHAPES[0], "#ff4d50", 1)).toBe(SHAPES[0]);
    expect(restyled(SHAPES[0], "#000000", 2)).toEqual({ ...SHAPES[0], color: "#000000", width: 8 });
    expect(restyled(SHAPES[2], "#000000", 0)).toMatchObject({ color: "#000000", size: 16, text: "Klik di sini" });
    expect(restyled(SHAPES[3], "#000000", 2)).toEqual({ ...SHAPES[3], color: "#000000" });
  });
});

describe("editing a screenshot again", () => {
  it("moves the arrow, deletes the rectangle, changes the text, and undoes and redoes each step", () => {
    const st = reopened(1);
    st.tool = "select";
    const original = [...st.anns];

    drag(st, [155, 130], [175, 150]);
    expect(st.anns[0]).toMatchObject({ x1: 130, y1: 130, x2: 220, y2: 170 });
    expect(st.sel).toEqual(SEL); /* the selection stays where it is */

    pointerDown(st, P(221, 140));
    pointerUp(st);
    expect(st.picked).toBe(1);
    expect(press(st, key("Delete"))).toEqual({ suppress: true });
    expect(st.anns.map((a) => a.type)).toEqual(["arrow", "text", "counter", "counter"]);

    st.tool = "text";
    expect(pointerDown(st, P(130, 180))).toBe("retext");
    commitText(st, { id: 1, x: 120, y: 170, value: "Tekan di sini", wrap: 180, replaces: st.picked! });
    expect(st.anns[1]).toMatchObject({ type: "text", x: 120, y: 170, text: "Tekan di sini" });

    // A colour key restyles the taken shape.
    st.tool = "select";
    pointerDown(st, P(138, 136));
    pointerUp(st);
    press(st, key("6"));
    expect(st.anns[2]).toMatchObject({ type: "counter", n: 1, color: "#7a83ff" });
    const edited = [...st.anns];

    for (let i = 0; i < 4; i++) press(st, key("z", { ctrlKey: true }));
    expect(st.anns).toEqual(original);
    for (let i = 0; i < 4; i++) press(st, key("y", { ctrlKey: true }));
    expect(st.anns).toEqual(edited);
  });

  it("undoes shapes drawn and shapes changed in the order they happened", () => {
    const st = reopened(1);
    const start = [...st.anns];
    st.tool = "select";
    drag(st, [155, 130], [160, 130]); // a change
    const afterMove = [...st.anns];
    st.tool = "counter";
    pointerDown(st, P(280, 190)); // a new shape
    pointerUp(st);
    expect(st.anns).toHaveLength(6);

    undo(st);
    expect(st.anns).toEqual(afterMove);
    undo(st);
    expect(st.anns).toEqual(start);
    redo(st);
    expect(st.anns).toEqual(afterMove);
    redo(st);
    expect(st.anns.at(-1)).toMatchObject({ type: "counter", n: 3 });

    // Something new after an undo makes the undone step unreachable.
    undo(st);
    undo(st);
    st.tool = "select";
    drag(st, [221, 140], [231, 140]);
    redo(st);
    expect(st.anns[1]).toMatchObject({ type: "rect", x: 230 });
    expect(st.anns).toHaveLength(5);
  });

  it("moves the selection, not a shape, when the press is on no shape; a press without a move changes nothing", () => {
    const st = reopened(1);
    st.tool = "select";
    drag(st, [290, 110], [300, 115]);
    expect(st.sel).toMatchObject({ x: 110, y: 105 });
    expect(st.anns).toEqual(SHAPES);
    pointerDown(st, P(221, 140));
    pointerUp(st);
    expect(st.edits).toEqual([]);
  });
});
