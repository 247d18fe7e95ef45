import { Type } from "lucide-preact";
import { ANNOTATION_FONT } from "../constants";
import { hardShadow } from "../paint";
import { defineTool } from "../tool";
import type { TextAnnotation } from "../types";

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
    ctx.fillText(r.text, r.x, r.y);
  },
});
