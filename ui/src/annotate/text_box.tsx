import { useLayoutEffect, useRef } from "preact/hooks";
import { TEXT_BLUR_GRACE_MS } from "./constants";
import type { TextBox } from "./types";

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

// The single-line input in which a text annotation is typed.
export function TextBoxInput({ box, color, size, openedAt, now, onInput, onCommit, onDiscard }: Props) {
  const ref = useRef<HTMLInputElement>(null);
  // Focus on the next turn, after the press that opened the box has settled.
  useLayoutEffect(() => {
    const t = setTimeout(() => ref.current?.focus(), 0);
    return () => clearTimeout(t);
  }, [box.id]);
  return (
    <input
      ref={ref}
      class="text-box"
      type="text"
      spellcheck={false}
      autocomplete="off"
      value={box.value}
      style={{
        left: `${box.x}px`,
        top: `${box.y}px`,
        color,
        fontFamily: "var(--font)",
        fontWeight: 800,
        fontSize: `${size}px`,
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
