import { Circle } from "lucide-preact";
import { hardShadow } from "../paint";
import { defineTool } from "../tool";
import type { BoxAnnotation } from "../types";
import { keepBox, pressBox, updateBox } from "./box_shape";

export const ellipseTool = defineTool<BoxAnnotation>({
  id: "ellipse",
  key: "e",
  label: "Elips",
  icon: Circle,
  press: (p, style) => pressBox("ellipse", p, style),
  update: updateBox,
  keep: keepBox,
  draw(ctx, r, env) {
    hardShadow(ctx, env.shadowScale);
    ctx.strokeStyle = r.color;
    ctx.lineWidth = r.width;
    ctx.beginPath();
    ctx.ellipse(r.x + r.w / 2, r.y + r.h / 2, r.w / 2, r.h / 2, 0, 0, 2 * Math.PI);
    ctx.stroke();
  },
});
