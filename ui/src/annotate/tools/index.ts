import type { Tool } from "../tool";
import type { ToolId } from "../types";
import { arrowTool } from "./arrow";
import { blurTool } from "./blur";
import { counterTool } from "./counter";
import { ellipseTool } from "./ellipse";
import { highlighterTool } from "./highlighter";
import { lineTool } from "./line";
import { penTool } from "./pen";
import { redactTool } from "./redact";
import { rectTool } from "./rect";
import { selectTool } from "./select";
import { textTool } from "./text";

// Toolbar order. Adding a tool means one module and one line here.
export const TOOLS: readonly Tool[] = [
  selectTool,
  arrowTool,
  rectTool,
  ellipseTool,
  lineTool,
  penTool,
  highlighterTool,
  textTool,
  blurTool,
  redactTool,
  counterTool,
];

const BY_ID = new Map<string, Tool>(TOOLS.map((t) => [t.id, t]));

export function toolById(id: ToolId | string): Tool | undefined {
  return BY_ID.get(id);
}

// Letter case is ignored.
export function toolForKey(key: string): Tool | undefined {
  const k = key.toLowerCase();
  return TOOLS.find((t) => t.key === k);
}

export { pixelate } from "./blur";
