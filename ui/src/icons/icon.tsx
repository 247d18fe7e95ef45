import type { LucideIcon } from "lucide-preact";

/** A line icon in the pages' style: unfilled, round caps and joins, stroke width 2.5. */
export function Icon({ of: Glyph, size = 16, class: cls }: { of: LucideIcon; size?: number; class?: string }) {
  return (
    <Glyph
      class={cls ? `icon ${cls}` : "icon"}
      size={size}
      style={size === 16 ? undefined : { width: `${size}px`, height: `${size}px` }}
      strokeWidth={2.5}
      aria-hidden="true"
    />
  );
}
