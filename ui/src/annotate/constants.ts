// Colours in toolbar order; the keys 1 to 8 pick them.
export const PALETTE = [
  "#ff4d50",
  "#ff8a3d",
  "#facc00",
  "#05e17a",
  "#5294ff",
  "#7a83ff",
  "#000000",
  "#ffffff",
] as const;

// Line widths and text sizes in CSS px for width index 0, 1, 2.
export const STROKE_WIDTHS = [2, 4, 8] as const;
export const TEXT_SIZES = [16, 24, 36] as const;
export const WIDTH_NAMES = ["tipis", "sedang", "tebal"] as const;

// Side of one blur block, in frame pixels, at the least. Blocks grow with the area's shorter side
// (three quarters of it, up to PIXELATE_MAX_BLOCK): an area drawn over a line of text gets blocks
// about as tall as its letters, so each block mixes whole letters and no letter keeps a shape.
export const PIXELATE_FACTOR = 12;
export const PIXELATE_MAX_BLOCK = 48;
// Each block that is not one flat colour is moved by this much at the least and at the most, per
// channel, at random: rendering candidate texts and pixelating them cannot find the one that gives
// exactly these blocks.
export const PIXELATE_NOISE_MIN = 8;
export const PIXELATE_NOISE_MAX = 32;

export const ANNOTATION_FONT = `"Archivo", "Helvetica Neue", Arial, sans-serif`;

// The hard drop shadow: black, no blur, this many CSS px right and down.
export const SHADOW_COLOR = "#000";
export const SHADOW_OFFSET = 2;

export const HIGHLIGHTER_ALPHA = 0.35;
export const COUNTER_RADIUS = 13;

// The focus change right after a text box opens must not close it.
export const TEXT_BLUR_GRACE_MS = 200;
