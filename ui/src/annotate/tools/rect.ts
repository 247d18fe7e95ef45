import { Square } from "lucide-preact";
import { hardShadow } from "../paint";
import { defineTool } from "../tool";
import type { BoxAnnotation } from "../types";
import { keepBox, pressBox, updateBox } from "./box_shape";

export const rectTool = defineTool<BoxAnnotation>({
  id: "rect",
  key: "r",
  label: "Kotak",
  icon: Square,
  press: (p, style) => pressBox("rect", p, style),
  update: updateBox,
  keep: keepBox,
  draw(ctx, r, env) {
    hardShadow(ctx, env.shadowScale);
    ctx.strokeStyle = r.color;
    ctx.lineWidth = r.width;
    ctx.lineJoin = "miter";
    ctx.beginPath();
    ctx.rect(r.x, r.y, r.w, r.h);
    ctx.stroke();
  },
});
