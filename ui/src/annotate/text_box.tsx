import { useLayoutEffect, useRef } from "preact/hooks";
import { ANNOTATION_FONT, SHADOW_COLOR, SHADOW_OFFSET, TEXT_BLUR_GRACE_MS } from "./constants";
import type { TextBox } from "./types";
import { TEXT_LINE_HEIGHT, wrapText } from "./wrap";

type Props = {
  box: TextBox;
  color: string;
  size: number;
  // When the box was opened, on the clock that `now` reads.
  openedAt: number;
  now: () => number;
  onInput(value: string): void;
  onCommit(): void;
  onDiscard(): void;
};

/** The narrowest a box is while its text is short, unless the selection's edge is closer. */
const MIN_WIDTH = 120;
/** Room for the caret after the last character. */
const CARET = 2;

let measurer: CanvasRenderingContext2D | null = null;
function measureWith(font: string): (s: string) => number {
  measurer ??= document.createElement("canvas").getContext("2d");
  const ctx = measurer;
  if (!ctx) return (s) => s.length * 10;
  return (s) => {
    ctx.font = font;
    return ctx.measureText(s).width;
  };
}

/**
 * The box's size for its text: as wide as its longest line (at least 120 px), wrapping at the
 * selection's right edge, and as tall as its lines, so that nothing typed scrolls out of sight.
 * The lines are the ones the committed record will draw.
 */
export function textBoxSize(value: string, size: number, wrap: number, measure: (s: string) => number) {
  const lines = wrapText(value, wrap, measure);
  const widest = Math.max(0, ...lines.map((l) => measure(l.trimEnd())));
  const width = Math.min(wrap, Math.max(MIN_WIDTH, Math.ceil(widest) + CARET));
  return { width, height: Math.ceil(lines.length * size * TEXT_LINE_HEIGHT), lines: lines.length };
}

// The box in which a text annotation is typed. It shows the text as it will be drawn: the same
// face, size, colour, line breaks and hard shadow.
export function TextBoxInput({ box, color, size, openedAt, now, onInput, onCommit, onDiscard }: Props) {
  const ref = useRef<HTMLTextAreaElement>(null);
  // Focus on the next turn, after the press that opened the box has settled.
  useLayoutEffect(() => {
    const t = setTimeout(() => ref.current?.focus(), 0);
    return () => clearTimeout(t);
  }, [box.id]);
  const font = `800 ${size}px ${ANNOTATION_FONT}`;
  const fit = textBoxSize(box.value, size, box.wrap, measureWith(font));
  return (
    <textarea
      ref={ref}
      class="text-box"
      rows={1}
      spellcheck={false}
      autocomplete="off"
      value={box.value}
      style={{
        left: `${box.x}px`,
        top: `${box.y}px`,
        width: `${fit.width}px`,
        height: `${fit.height}px`,
        color,
        font,
        lineHeight: String(TEXT_LINE_HEIGHT),
        textShadow: `${SHADOW_OFFSET}px ${SHADOW_OFFSET}px 0 ${SHADOW_COLOR}`,
      }}
      onInput={(e) => onInput(e.currentTarget.value)}
      onKeyDown={(e) => {
        // The overlay's shortcuts never see keys typed here.
        e.stopPropagation();
        if (e.key === "Enter") {
          e.preventDefault();
          onCommit();
        } else if (e.key === "Escape") {
          e.preventDefault();
          onDiscard();
        }
      }}
      onBlur={() => {
        // The focus change right after opening must not close the box.
        if (now() - openedAt > TEXT_BLUR_GRACE_MS) onCommit();
      }}
    />
  );
}
