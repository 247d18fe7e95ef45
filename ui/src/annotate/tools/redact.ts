import { EyeOff } from "lucide-preact";
import { defineTool } from "../tool";
import type { BoxAnnotation } from "../types";
import { keepBox, pressBox, updateBox } from "./box_shape";

// A solid fill in the chosen colour over the area: nothing of what was under it is left in the
// picture, so nothing can be recovered from it.
export const redactTool = defineTool<BoxAnnotation>({
  id: "redact",
  key: "k",
  label: "Tutup (redaksi)",
  icon: EyeOff,
  press: (p, style) => pressBox("redact", p, style),
  // Shift does not constrain a redacted area.
  update: (d, start, p) => updateBox(d, start, p, false),
  keep: keepBox,
  draw(ctx, r) {
    ctx.save();
    ctx.shadowColor = "transparent";
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = "source-over";
    ctx.fillStyle = r.color;
    ctx.fillRect(r.x, r.y, r.w, r.h);
    ctx.restore();
  },
});
