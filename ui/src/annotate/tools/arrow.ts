import { ArrowUpRight } from "lucide-preact";
import { hardShadow } from "../paint";
import { defineTool } from "../tool";
import type { LineAnnotation } from "../types";
import { keepLine, pressLine, updateLine } from "./line_shape";

const HEAD_ANGLE = Math.PI / 7;

export const arrowTool = defineTool<LineAnnotation>({
  id: "arrow",
  key: "a",
  label: "Panah",
  icon: ArrowUpRight,
  press: (p, style) => pressLine("arrow", p, style),
  update: updateLine,
  keep: keepLine,
  draw(ctx, r, env) {
    hardShadow(ctx, env.shadowScale);
    ctx.strokeStyle = r.color;
    ctx.lineWidth = r.width;
    const back = Math.atan2(r.y1 - r.y2, r.x1 - r.x2);
    const len = Math.max(12, 4 * r.width);
    ctx.beginPath();
    ctx.moveTo(r.x1, r.y1);
    ctx.lineTo(r.x2, r.y2);
    for (const turn of [-HEAD_ANGLE, HEAD_ANGLE]) {
      ctx.moveTo(r.x2, r.y2);
      ctx.lineTo(r.x2 + len * Math.cos(back + turn), r.y2 + len * Math.sin(back + turn));
    }
    ctx.stroke();
  },
});
