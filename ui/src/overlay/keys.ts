import { PALETTE } from "../annotate/constants";
import { redo, undo } from "../annotate/layer";
import { toolForKey } from "../annotate/tools";
import { deletePicked, nudge, pickedShape, restylePicked, type EditorState } from "./editor";
import type { Size } from "./placement";

export type KeyInput = {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  // A control of the page (a toolbar button) has the keyboard focus: Enter and Space are its.
  onControl?: boolean;
};

export type KeyActions = {
  cancel(): void;
  commit(action: "copy" | "save" | "pin"): void;
};

type Ctx = { e: KeyInput; k: string; ctrl: boolean; st: EditorState; win: Size; act: KeyActions };

type Line = {
  when(c: Ctx): boolean;
  run(c: Ctx): void;
  // The key's default action is suppressed.
  suppress?: boolean;
};

const ARROWS: Record<string, [number, number]> = {
  arrowleft: [-1, 0],
  arrowright: [1, 0],
  arrowup: [0, -1],
  arrowdown: [0, 1],
};

const editing = (c: Ctx) => c.st.phase === "edit" && !c.ctrl;

// The first matching line acts.
const KEYMAP: readonly Line[] = [
  { when: (c) => c.k === "escape", run: (c) => c.act.cancel() },
  // Enter and Space press a focused button, as they do anywhere.
  { when: (c) => !!c.e.onControl && (c.k === "enter" || c.k === " ") && !c.ctrl, run: () => {} },
  {
    when: (c) => c.k === "enter" || (c.ctrl && c.k === "c"),
    run: (c) => c.act.commit("copy"),
    suppress: true,
  },
  { when: (c) => c.ctrl && c.k === "s", run: (c) => c.act.commit("save"), suppress: true },
  { when: (c) => c.ctrl && c.k === "t", run: (c) => c.act.commit("pin"), suppress: true },
  {
    when: (c) => c.ctrl && c.k === "z",
    run: (c) => {
      c.st.picked = null;
      if (c.e.shiftKey) redo(c.st);
      else undo(c.st);
    },
    suppress: true,
  },
  {
    when: (c) => c.ctrl && c.k === "y",
    run: (c) => {
      c.st.picked = null;
      redo(c.st);
    },
    suppress: true,
  },
  {
    when: (c) => editing(c) && !!toolForKey(c.k),
    run: (c) => {
      c.st.tool = toolForKey(c.k)!.id;
    },
  },
  {
    when: (c) => editing(c) && /^[1-8]$/.test(c.k),
    run: (c) => {
      c.st.color = PALETTE[Number(c.k) - 1];
      restylePicked(c.st);
    },
  },
  {
    when: (c) => editing(c) && (c.k === "[" || c.k === "]"),
    run: (c) => {
      c.st.widthIdx = Math.min(2, Math.max(0, c.st.widthIdx + (c.k === "]" ? 1 : -1)));
      restylePicked(c.st);
    },
  },
  {
    when: (c) => editing(c) && (c.k === "delete" || c.k === "backspace") && !!pickedShape(c.st),
    run: (c) => {
      deletePicked(c.st);
    },
    suppress: true,
  },
  {
    when: (c) => editing(c) && c.k in ARROWS && !!c.st.sel,
    run: (c) => {
      const [dx, dy] = ARROWS[c.k];
      const step = c.e.shiftKey ? 10 : 1;
      nudge(c.st, dx * step, dy * step, c.win);
    },
    suppress: true,
  },
];

// Returns null when no line matched, else whether the default is suppressed.
// A focused control's Enter or Space matches a line that does nothing and keeps the default.
export function handleKey(e: KeyInput, st: EditorState, win: Size, act: KeyActions): { suppress: boolean } | null {
  const c: Ctx = { e, k: e.key.toLowerCase(), ctrl: e.ctrlKey || e.metaKey, st, win, act };
  const line = KEYMAP.find((l) => l.when(c));
  if (!line) return null;
  line.run(c);
  return { suppress: !!line.suppress };
}
