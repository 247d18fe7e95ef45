import { describe, expect, it } from "vitest";
import { roundHalfUp, snap45 } from "../../src/annotate/geometry";
import { begin, commitText, finish, newLayer, redo, undo, update } from "../../src/annotate/layer";
import { textBoxSize } from "../../src/annotate/text_box";
import { wrapText } from "../../src/annotate/wrap";
import { TOOLS, toolForKey } from "../../src/annotate/tools";
import type { Annotation, AnnotationLayer, Point, ToolId } from "../../src/annotate/types";

// Runs one drag with a tool and returns what was kept.
function drag(tool: ToolId, pts: Point[], shift = false, layer = newLayer()): Annotation | undefined {
  layer.tool = tool;
  const before = layer.anns.length;
  expect(begin(layer, pts[0])).toBe("draw");
  for (const p of pts.slice(1)) update(layer, pts[0], p, shift);
  finish(layer);
  expect(layer.draft).toBeNull();
  return layer.anns.length > before ? layer.anns[layer.anns.length - 1] : undefined;
}

const P = (x: number, y: number) => ({ x, y });

describe("drawing drags", () => {
  it.each([
    ["rect without movement", "rect", [P(10, 10)]],
    ["rect 2 px high", "rect", [P(10, 10), P(40, 12)]],
    ["ellipse 2 px wide", "ellipse", [P(10, 10), P(12, 40)]],
    ["blur 2 px wide", "blur", [P(10, 10), P(8, 40)]],
    ["arrow shorter than 4 px", "arrow", [P(10, 10), P(12, 12)]],
    ["line shorter than 4 px", "line", [P(10, 10), P(13, 10)]],
    ["pen click", "pen", [P(10, 10)]],
    ["highlighter click", "highlighter", [P(10, 10)]],
  ] as [string, ToolId, Point[]][])("drops %s", (_n, tool, pts) => {
    expect(drag(tool, pts)).toBeUndefined();
  });

  it("keeps the smallest drafts that pass the size test", () => {
    expect(drag("arrow", [P(0, 0), P(4, 0)])).toMatchObject({ x1: 0, x2: 4 });
    expect(drag("rect", [P(5, 5), P(2, 2)])).toMatchObject({ x: 2, y: 2, w: 3, h: 3 });
    expect(drag("pen", [P(1, 1), P(1, 1)])).toMatchObject({ pts: [1, 1, 1, 1] });
  });

  it("normalises a rectangle dragged up and left", () => {
    expect(drag("rect", [P(50, 60), P(20, 10)])).toEqual({
      type: "rect",
      x: 20,
      y: 10,
      w: 30,
      h: 50,
      color: "#ff4d50",
      width: 4,
    });
  });

  it("makes squares with Shift towards the pointer, zero distance counting as positive", () => {
    expect(drag("ellipse", [P(100, 100), P(70, 110)], true)).toMatchObject({ x: 70, y: 100, w: 30, h: 30 });
    expect(drag("rect", [P(100, 100), P(100, 80)], true)).toMatchObject({ x: 100, y: 80, w: 20, h: 20 });
  });

  it("gives each blur drawn a secret seed of its own", () => {
    const layer = newLayer();
    const a = drag("blur", [P(0, 0), P(40, 10)], false, layer);
    const b = drag("blur", [P(0, 0), P(40, 10)], false, layer);
    expect(a).toMatchObject({ seed: expect.stringMatching(/^[0-9a-f]{32}$/) });
    expect(b).toMatchObject({ seed: expect.stringMatching(/^[0-9a-f]{32}$/) });
    expect((a as { seed: string }).seed).not.toBe((b as { seed: string }).seed);
  });

  it("leaves a blur unconstrained with Shift", () => {
    expect(drag("blur", [P(0, 0), P(40, 10)], true)).toMatchObject({ w: 40, h: 10 });
  });

  it("snaps lines and arrows to 45 degrees with Shift, keeping the length", () => {
    const a = drag("arrow", [P(0, 0), P(100, 10)], true) as { x2: number; y2: number };
    expect(a.y2).toBe(0);
    expect(a.x2).toBeCloseTo(Math.hypot(100, 10), 9);
    const l = drag("line", [P(0, 0), P(30, -35)], true) as { x2: number; y2: number };
    const d = Math.hypot(30, 35) / Math.SQRT2;
    expect(l.x2).toBeCloseTo(d, 9);
    expect(l.y2).toBeCloseTo(-d, 9);
    expect(snap45(P(5, 5), P(5, 5))).toEqual(P(5, 5));
  });

  it("keeps every pen point as it arrives", () => {
    const pts = [P(0, 0), P(1, 0), P(1, 0), P(2, 5)];
    expect(drag("pen", pts)).toMatchObject({ pts: [0, 0, 1, 0, 1, 0, 2, 5] });
  });

  it("takes width and colour when the record is begun", () => {
    const layer = newLayer();
    layer.widthIdx = 2;
    layer.color = "#000000";
    layer.tool = "line";
    begin(layer, P(0, 0));
    layer.widthIdx = 0;
    layer.color = "#ffffff";
    update(layer, P(0, 0), P(10, 0), false);
    finish(layer);
    expect(layer.anns[0]).toMatchObject({ width: 8, color: "#000000" });
  });
});

describe("counters, undo and redo", () => {
  function place(layer: AnnotationLayer, x: number) {
    layer.tool = "counter";
    expect(begin(layer, P(x, 0))).toBe("placed");
  }

  it("numbers counters at placement, so an undone number is given again", () => {
    const layer = newLayer();
    for (const x of [1, 2, 3]) place(layer, x);
    expect(layer.anns.map((a) => (a as { n: number }).n)).toEqual([1, 2, 3]);
    undo(layer);
    place(layer, 9);
    expect(layer.anns.at(-1)).toMatchObject({ n: 3, x: 9 });
    expect(layer.redo).toEqual([]);
  });

  it("moves records between the lists and restores the very same record", () => {
    const layer = newLayer();
    const first = drag("rect", [P(0, 0), P(10, 10)], false, layer)!;
    const second = drag("line", [P(0, 0), P(10, 10)], false, layer)!;
    undo(layer);
    undo(layer);
    expect(layer.anns).toEqual([]);
    expect(layer.redo).toEqual([second, first]);
    undo(layer); // nothing left: no change
    redo(layer);
    expect(layer.anns[0]).toBe(first);
    redo(layer);
    redo(layer);
    expect(layer.anns).toEqual([first, second]);
  });

  it("empties the redo list on any new annotation but not on a dropped draft", () => {
    const layer = newLayer();
    drag("rect", [P(0, 0), P(10, 10)], false, layer);
    undo(layer);
    drag("rect", [P(0, 0), P(1, 1)], false, layer);
    expect(layer.redo).toHaveLength(1);
    commitText(layer, { id: 1, x: 0, y: 0, value: "a", wrap: 500 });
    expect(layer.redo).toEqual([]);
  });
});

describe("text", () => {
  it("discards whitespace-only text and keeps leading spaces", () => {
    const layer = newLayer();
    expect(commitText(layer, { id: 1, x: 0, y: 0, value: " \t  ", wrap: 500 })).toBe(false);
    expect(commitText(layer, { id: 1, x: 0, y: 0, value: "", wrap: 500 })).toBe(false);
    expect(layer.anns).toEqual([]);
    layer.widthIdx = 2;
    layer.color = "#05e17a";
    expect(commitText(layer, { id: 2, x: 5, y: 6, value: "  hai ", wrap: 500 })).toBe(true);
    expect(layer.anns).toEqual([{ type: "text", x: 5, y: 6, text: "  hai ", color: "#05e17a", size: 36, wrap: 500 }]);
  });

  it("opens a box instead of drawing", () => {
    const layer = newLayer();
    layer.tool = "text";
    expect(begin(layer, P(1, 1))).toBe("text");
    expect(layer.draft).toBeNull();
  });
});

describe("tool table", () => {
  it("lists the tools in toolbar order with their keys and labels", () => {
    expect(TOOLS.map((t) => `${t.id}:${t.key}`).join(" ")).toBe(
      "select:v arrow:a rect:r ellipse:e line:l pen:p highlighter:h text:t blur:b redact:k counter:n",
    );
    expect(toolForKey("A")?.label).toBe("Panah");
    expect(toolForKey("x")).toBeUndefined();
    expect(newLayer()).toMatchObject({ tool: "arrow", color: "#ff4d50", widthIdx: 1 });
  });

  it("rounds halves upward", () => {
    expect([0.5, 1.5, 2.5, -0.5, -2.5, 449.99].map(roundHalfUp)).toEqual([1, 2, 3, 0, -2, 450]);
  });
});

describe("text lines", () => {
  // Every character is 10 px wide.
  const mono = (s: string) => s.length * 10;
  it.each([
    ["short", 100, ["short"]],
    ["one two three", 70, ["one two ", "three"]],
    ["one two three", 130, ["one two three"]],
    // Spaces at the end of a line hang past the edge; leading spaces stay.
    ["  hai  dunia", 50, ["  hai  ", "dunia"]],
    // A word wider than the line is broken between characters.
    ["abcdefghij xy", 40, ["abcd", "efgh", "ij ", "xy"]],
    ["a\nb", 100, ["a", "b"]],
    ["", 100, [""]],
  ])("%j within %d px", (text, width, lines) => {
    expect(wrapText(text, width, mono)).toEqual(lines);
  });

  it("never lets a line but a lone character pass the width", () => {
    const text = "Rapat tim produk dipindah ke Kamis jam 10, tolong siapkan ringkasan rilis";
    for (const width of [10, 35, 80, 155, 400]) {
      const lines = wrapText(text, width, mono);
      expect(lines.join("")).toBe(text);
      for (const l of lines) expect(mono(l.trimEnd()) <= width || Array.from(l.trimEnd()).length === 1).toBe(true);
    }
  });

  it("sizes the box to its lines, at least 120 px wide unless the selection's edge is closer", () => {
    expect(textBoxSize("hai", 24, 500, mono)).toEqual({ width: 120, height: 29, lines: 1 });
    expect(textBoxSize("x".repeat(30), 24, 500, mono)).toEqual({ width: 302, height: 29, lines: 1 });
    expect(textBoxSize("x".repeat(80), 20, 500, mono)).toEqual({ width: 500, height: 48, lines: 2 });
    expect(textBoxSize("hai", 16, 60, mono).width).toBe(60);
  });
});
