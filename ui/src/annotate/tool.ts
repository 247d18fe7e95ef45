import type { Annotation, DrawEnv, Point, ToolId } from "./types";
import type { IconComponent } from "./icons";

// What the tool's press inside the selection leads to.
export type Press =
  | { kind: "draw"; draft: Annotation } // a drawing drag starts with this draft
  | { kind: "place"; ann: Annotation } // a finished record, appended at once
  | { kind: "text" } // a text box opens at the point
  | { kind: "none" };

export type PressStyle = {
  color: string;
  width: number;
  // Counter records already in the list.
  counters: number;
};

// One tool, in one place: its button, its key, what a press does, how a
// drag changes its draft, when a draft is worth keeping, and how its
// records are drawn.
export type Tool<A extends Annotation = Annotation> = {
  id: ToolId;
  key: string;
  label: string;
  icon: IconComponent;
  press(p: Point, style: PressStyle): Press;
  update?(draft: A, start: Point, p: Point, shift: boolean): void;
  keep?(draft: A): boolean;
  draw?(ctx: CanvasRenderingContext2D, rec: A, env: DrawEnv): void;
};

// Lets each tool module type its own record while the table stays uniform.
export function defineTool<A extends Annotation>(tool: Tool<A>): Tool {
  return tool as unknown as Tool;
}
