import { PALETTE, STROKE_WIDTHS, TEXT_SIZES } from "./constants";
import { toolById } from "./tools";
import type { Annotation, AnnotationLayer, Point, TextBox } from "./types";

export function newLayer(): AnnotationLayer {
  return { tool: "arrow", color: PALETTE[0], widthIdx: 1, anns: [], redo: [], draft: null, edits: [], redoEdits: [] };
}

const sameList = (a: readonly Annotation[], b: readonly Annotation[]) =>
  a.length === b.length && a.every((x, i) => x === b[i]);

// Anything new drawn or changed makes what was undone unreachable.
function forgetUndone(layer: AnnotationLayer): void {
  layer.redo = [];
  layer.redoEdits = [];
}

/** Replaces the list of shapes with one changed from it (moved, restyled, a shape deleted), undoably. */
export function changeShapes(layer: AnnotationLayer, after: Annotation[], before = layer.anns): void {
  if (sameList(before, after)) return;
  (layer.edits ??= []).push({ before: [...before], after: [...after] });
  layer.anns = after;
  forgetUndone(layer);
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
      forgetUndone(layer);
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
  forgetUndone(layer);
  return true;
}

// The last step is a change of shapes when the list is still the one that change left; otherwise a
// shape was drawn after it, and that is taken back first.
export function undo(layer: AnnotationLayer): void {
  const edit = layer.edits?.at(-1);
  if (edit && sameList(edit.after, layer.anns)) {
    layer.edits!.pop();
    layer.anns = [...edit.before];
    (layer.redoEdits ??= []).push(edit);
    return;
  }
  const last = layer.anns.pop();
  if (last) layer.redo.push(last);
}

export function redo(layer: AnnotationLayer): void {
  const edit = layer.redoEdits?.at(-1);
  if (edit && sameList(edit.before, layer.anns)) {
    layer.redoEdits!.pop();
    layer.anns = [...edit.after];
    (layer.edits ??= []).push(edit);
    return;
  }
  const last = layer.redo.pop();
  if (last) layer.anns.push(last);
}

// Whitespace-only text adds nothing; otherwise the text is kept as typed,
// in the colour and size current at the moment of the commit.
export function commitText(layer: AnnotationLayer, box: TextBox): boolean {
  const old = box.replaces === undefined ? undefined : layer.anns[box.replaces];
  if (old?.type === "text") {
    // Emptied, the text goes; otherwise it keeps its place with the new words, in the colour and size
    // current at the commit (the box opened with the text's own).
    const after = /\S/.test(box.value)
      ? layer.anns.map((a, i) =>
          i === box.replaces ? { ...old, text: box.value, color: layer.color, size: TEXT_SIZES[layer.widthIdx] } : a,
        )
      : layer.anns.filter((_, i) => i !== box.replaces);
    changeShapes(layer, after);
    return true;
  }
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
  forgetUndone(layer);
  return true;
}
