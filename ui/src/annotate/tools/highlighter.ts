import { Highlighter } from "lucide-preact";
import { HIGHLIGHTER_ALPHA } from "../constants";
import { tracePoints } from "../paint";
import { defineTool } from "../tool";
import type { StrokeAnnotation } from "../types";
import { keepStroke, pressStroke, updateStroke } from "./stroke_shape";

export const highlighterTool = defineTool<StrokeAnnotation>({
  id: "highlighter",
  key: "h",
  label: "Highlighter",
  icon: Highlighter,
  press: (p, style) => pressStroke("highlighter", p, style),
  update: updateStroke,
  keep: keepStroke,
  draw(ctx, r) {
    // Multiplied and translucent, so the text beneath stays readable.
    ctx.globalAlpha = HIGHLIGHTER_ALPHA;
    ctx.globalCompositeOperation = "multiply";
    ctx.lineCap = "butt";
    ctx.strokeStyle = r.color;
    ctx.lineWidth = 3 * r.width;
    tracePoints(ctx, r.pts);
    ctx.stroke();
  },
});
