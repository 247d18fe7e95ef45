import { Pencil } from "lucide-preact";
import { hardShadow, tracePoints } from "../paint";
import { defineTool } from "../tool";
import type { StrokeAnnotation } from "../types";
import { keepStroke, pressStroke, updateStroke } from "./stroke_shape";

export const penTool = defineTool<StrokeAnnotation>({
  id: "pen",
  key: "p",
  label: "Pena",
  icon: Pencil,
  press: (p, style) => pressStroke("pen", p, style),
  update: updateStroke,
  keep: keepStroke,
  draw(ctx, r, env) {
    hardShadow(ctx, env.shadowScale);
    ctx.strokeStyle = r.color;
    ctx.lineWidth = r.width;
    tracePoints(ctx, r.pts);
    ctx.stroke();
  },
});
