import { Minus } from "lucide-preact";
import { hardShadow } from "../paint";
import { defineTool } from "../tool";
import type { LineAnnotation } from "../types";
import { keepLine, pressLine, updateLine } from "./line_shape";

export const lineTool = defineTool<LineAnnotation>({
  id: "line",
  key: "l",
  label: "Garis",
  icon: Minus,
  press: (p, style) => pressLine("line", p, style),
  update: updateLine,
  keep: keepLine,
  draw(ctx, r, env) {
    hardShadow(ctx, env.shadowScale);
    ctx.strokeStyle = r.color;
    ctx.lineWidth = r.width;
    ctx.beginPath();
    ctx.moveTo(r.x1, r.y1);
    ctx.lineTo(r.x2, r.y2);
    ctx.stroke();
  },
});
