export * from "./constants";
export * from "./types";
export * from "./geometry";
export { TOOLS, toolById, toolForKey, pixelate } from "./tools";
export type { Tool } from "./tool";
export { newLayer, begin, update, finish, undo, redo, commitText } from "./layer";
export { drawAnnotation } from "./draw";
export { exportSelection } from "./export";
