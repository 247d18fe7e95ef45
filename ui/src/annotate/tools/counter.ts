import { Hash } from "lucide-preact";
import { ANNOTATION_FONT, COUNTER_RADIUS } from "../constants";
import { defineTool } from "../tool";
import type { CounterAnnotation } from "../types";

// Numbers are fixed at placement: after counter 3 is undone the next one
// placed is 3 again.
export const counterTool = defineTool<CounterAnnotation>({
  id: "counter",
  key: "n",
  label: "Nomor",
  icon: Hash,
  press: (p, style) => ({
    kind: "place",
    ann: { type: "counter", x: p.x, y: p.y, n: style.counters + 1, color: style.color },
  }),
  draw(ctx, r) {
    ctx.beginPath();
    ctx.arc(r.x, r.y, COUNTER_RADIUS, 0, 2 * Math.PI);
    ctx.fillStyle = r.color;
    ctx.fill();
    ctx.strokeStyle = "#000";
    ctx.lineWidth = 2;
    ctx.stroke();
    ctx.fillStyle = r.color.toLowerCase() === "#000000" ? "#fff" : "#000";
    ctx.font = `700 14px ${ANNOTATION_FONT}`;
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillText(String(r.n), r.x, r.y + 1);
  },
});
