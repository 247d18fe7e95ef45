import { Type } from "lucide-preact";
import { ANNOTATION_FONT } from "../constants";
import { hardShadow } from "../paint";
import { defineTool } from "../tool";
import type { TextAnnotation } from "../types";
import { TEXT_LINE_HEIGHT, wrapText } from "../wrap";

// A press opens a text box; the record is made when the box commits.
export const textTool = defineTool<TextAnnotation>({
  id: "text",
  key: "t",
  label: "Teks",
  icon: Type,
  press: () => ({ kind: "text" }),
  draw(ctx, r, env) {
    hardShadow(ctx, env.shadowScale);
    ctx.fillStyle = r.color;
    ctx.font = `800 ${r.size}px ${ANNOTATION_FONT}`;
    ctx.textBaseline = "top";
    const lines = wrapText(r.text, r.wrap ?? Infinity, (s) => ctx.measureText(s).width);
    lines.forEach((line, i) => ctx.fillText(line, r.x, r.y + i * r.size * TEXT_LINE_HEIGHT));
  },
});
