export type Point = { x: number; y: number };

// Rectangles are in overlay CSS pixels unless a name says otherwise.
export type Rect = { x: number; y: number; w: number; h: number };

export type ToolId =
  "select" | "arrow" | "rect" | "ellipse" | "line" | "pen" | "highlighter" | "text" | "blur" | "redact" | "counter";

export type LineAnnotation = {
  type: "arrow" | "line";
  x1: number;
  y1: number;
  x2: number;
  y2: number;
  color: string;
  width: number;
};

export type BoxAnnotation = {
  type: "rect" | "ellipse" | "redact";
  x: number;
  y: number;
  w: number;
  h: number;
  color: string;
  width: number;
};

export type BlurAnnotation = {
  type: "blur";
  x: number;
  y: number;
  w: number;
  h: number;
  color: string;
  width: number;
  // 32 hex digits drawn at random with the shape: the key of its blocks' noise (see seed.ts).
  seed: string;
};

export type StrokeAnnotation = {
  type: "pen" | "highlighter";
  // Flat list x0, y0, x1, y1, ... kept exactly as the pointer delivered it.
  pts: number[];
  color: string;
  width: number;
};

export type TextAnnotation = {
  type: "text";
  x: number;
  y: number;
  text: string;
  color: string;
  size: number;
  // The width its lines wrap at (to the selection's right edge when the box was opened);
  // without it the text is one line.
  wrap?: number;
};

export type CounterAnnotation = {
  type: "counter";
  x: number;
  y: number;
  n: number;
  color: string;
};

export type Annotation =
  LineAnnotation | BoxAnnotation | BlurAnnotation | StrokeAnnotation | TextAnnotation | CounterAnnotation;

export type AnnotationLayer = {
  tool: ToolId;
  color: string;
  widthIdx: number;
  anns: Annotation[];
  // Undone records, the most recently undone last.
  redo: Annotation[];
  draft: Annotation | null;
  // Changes to shapes already drawn (moved, restyled, deleted) that undo can take back, and those it
  // took back; a change is the whole list before and after it.
  edits?: ShapeEdit[];
  redoEdits?: ShapeEdit[];
};

export type ShapeEdit = { before: Annotation[]; after: Annotation[] };

// An open text box: where it is, what was typed, and the width its lines wrap at.
// A box opened on a text already drawn replaces that text (by its place in the list) when it commits.
export type TextBox = { id: number; x: number; y: number; value: string; wrap: number; replaces?: number };

// What a frozen frame must offer to be drawn from.
export type FrameImage = CanvasImageSource & { naturalWidth: number; naturalHeight: number };

// Everything a record needs to draw itself.
export type DrawEnv = {
  frame: FrameImage | null;
  frameScale: number;
  shadowScale: number;
};
