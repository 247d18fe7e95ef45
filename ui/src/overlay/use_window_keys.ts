import { useEffect } from "preact/hooks";
import type { CaptureAction } from "../shared/types";
import type { EditorState } from "./editor";
import { handleKey } from "./keys";
import { winSize, type Model } from "./model";

/** A control of the page that Enter and Space act on when it has the keyboard focus. */
const isControl = (el: Element | null) =>
  el instanceof HTMLButtonElement || el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement;

/** The overlay's one key handler on the window, and a repaint when the window is resized. */
export function useWindowKeys(
  st: EditorState,
  m: Model,
  act: { cancel(): void; commit(action: CaptureAction): void; rerender(): void },
): void {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (m.box) return; // the box handles its own keys
      const onControl = isControl(document.activeElement);
      const r = handleKey({ ...pick(e), onControl }, st, winSize(), act);
      if (!r) return;
      if (r.suppress) e.preventDefault();
      act.rerender();
    };
    const onResize = () => act.rerender();
    window.addEventListener("keydown", onKey);
    window.addEventListener("resize", onResize);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("resize", onResize);
    };
  }, []);
}

const pick = (e: KeyboardEvent) => ({ key: e.key, ctrlKey: e.ctrlKey, metaKey: e.metaKey, shiftKey: e.shiftKey });
