import { MousePointer2 } from "lucide-preact";
import { defineTool } from "../tool";

// Makes no annotation: with it the pointer moves or redraws the selection.
export const selectTool = defineTool({
  id: "select",
  key: "v",
  label: "Pilih / geser area",
  icon: MousePointer2,
  press: () => ({ kind: "none" }),
});
