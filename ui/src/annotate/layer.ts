import { PALETTE, STROKE_WIDTHS, TEXT_SIZES } from "./constants";
import { toolById } from "./tools";
import type { AnnotationLayer, Point, TextBox } from "./types";

export function newLayer(): AnnotationLayer {
  return { tool: "arrow", color: PALETTE[0], widthIdx: 1, anns: [], redo: [], draft: null };
}

export type BeginResult = "draw" | "text" | "placed" | "none";

// A press inside the selection with the current tool. "draw" means a
// drawing drag starts at p; "text" means the page opens a text box at p.
export function begin(layer: AnnotationLayer, p: Point): BeginResult {
  const tool = toolById(layer.tool);
  if (!tool) return "none";
  const press = tool.press(p, {
    color: layer.color,
    width: STROKE_WIDTHS[layer.widthIdx],
    counters: layer.anns.filter((a) => a.type === "counter").length,
  });
  switch (press.kind) {
    case "draw":
      layer.draft = press.draft;
      return "draw";
    case "place":
      layer.anns.push(press.ann);
      layer.redo = [];
      return "placed";
    case "text":
      return "text";
    default:
      return "none";
  }
}

export function update(layer: AnnotationLayer, start: Point, p: Point, shift: boolean): void {
  const d = layer.draft;
  if (!d) return;
  toolById(d.type)?.update?.(d, start, p, shift);
}

// Keeps the draft only when it passes its tool's size test.
export function finish(layer: AnnotationLayer): boolean {
  const d = layer.draft;
  layer.draft = null;
  if (!d) return false;
  const keep = toolById(d.type)?.keep ?? (() => true);
  if (!keep(d)) return false;
  layer.anns.push(d);
  layer.redo = [];
  return true;
}

export function undo(layer: AnnotationLayer): void {
  const last = layer.anns.pop();
  if (last) layer.redo.push(last);
}

export function redo(layer: AnnotationLayer): void {
  const last = layer.redo.pop();
  if (last) layer.anns.push(last);
}

// Whitespace-only text adds nothing; otherwise the text is kept as typed,
// in the colour and size current at the moment of the commit.
export function commitText(layer: AnnotationLayer, box: TextBox): boolean {
  if (!/\S/.test(box.value)) return false;
  layer.anns.push({
    type: "text",
    x: box.x,
    y: box.y,
    text: box.value,
    color: layer.color,
    size: TEXT_SIZES[layer.widthIdx],
    wrap: box.wrap,
  });
  layer.redo = [];
  return true;
}
