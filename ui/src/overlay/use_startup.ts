import { useEffect } from "preact/hooks";
import { errorText, ipc } from "../shared/ipc";
import type { EditorState } from "./editor";
import { fontsLoaded, loadFrame, winSize, type Model } from "./model";

const nextTurn = () => new Promise<void>((r) => setTimeout(r, 0));

/**
 * Start-up: frame info, frame image, the initial selection, fonts, first paint, then ready.
 * A failure goes to the toast and the page still says it is ready, so that it can be left.
 */
export function useStartup(st: EditorState, m: Model, rerender: () => void, paint: () => void): void {
  useEffect(() => {
    let alive = true;
    (async () => {
      try {
        const info = await ipc.captureFrameInfo();
        if (!alive) return;
        m.info = info;
        const frame = await loadFrame(info.sessionId);
        if (!alive) return;
        m.frame = frame;
        if (info.mode === "fullscreen") {
          const w = winSize();
          st.sel = { x: 0, y: 0, w: w.w, h: w.h };
          st.phase = "edit";
        }
        await fontsLoaded();
      } catch (e) {
        if (!alive) return;
        m.error = errorText(e);
        m.noFrame = true;
      }
      if (!alive) return;
      rerender();
      await nextTurn();
      if (!alive) return;
      paint();
      ipc.windowReady().catch((e) => {
        m.error = errorText(e);
        rerender();
      });
    })();
    return () => {
      alive = false;
    };
  }, []);
}
