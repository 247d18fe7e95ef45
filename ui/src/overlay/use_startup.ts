import { useEffect } from "preact/hooks";
import { errorText, ipc } from "../shared/ipc";
import type { EditorState } from "./editor";
import { reopen } from "./reopen";
import { FRAME_LOAD_FAILED, fontsLoaded, loadFrame, winSize, type Model } from "./model";

/**
 * Start-up: fonts (from the start), frame info, frame image, the initial selection, first paint,
 * then ready.
 * A failure goes to the toast and the page still says it is ready, so that it can be left.
 */
export function useStartup(st: EditorState, m: Model, rendered: () => Promise<void>, paint: () => void): void {
  useEffect(() => {
    let alive = true;
    // The faces load while the page waits for its frame: a page prepared ahead of its opening has
    // them before the shortcut is pressed.
    const fonts = fontsLoaded();
    (async () => {
      try {
        const info = await ipc.captureFrameInfo();
        performance.mark("vornic:frame-info");
        if (!alive) return;
        m.info = info;
        const frame = await loadFrame(info);
        performance.mark("vornic:frame");
        if (!alive) return;
        m.frame = frame;
        if (info.edit) {
          const notice = reopen(st, info.edit, frame.naturalWidth / winSize().w);
          if (notice) m.error = notice;
        } else if (info.mode === "fullscreen") {
          const w = winSize();
          st.sel = { x: 0, y: 0, w: w.w, h: w.h };
          st.phase = "edit";
        }
        await fonts;
        performance.mark("vornic:fonts");
      } catch (e) {
        if (!alive) return;
        // The frame's own failure is the page's text already; the browser gives no detail for it.
        m.error = e === FRAME_LOAD_FAILED ? e : errorText(e);
        m.noFrame = true;
      }
      if (!alive) return;
      await rendered();
      if (!alive) return;
      performance.mark("vornic:rendered");
      paint();
      performance.mark("vornic:painted");
      ipc.windowReady().then(
        async () => {
          // Counted once the overlay is on the screen: a page prepared ahead of time may never be.
          // The core keeps the count, so a restart or a new web profile does not start it again; when
          // it cannot answer, the panel shows.
          if (!alive || m.noFrame) return;
          const show = await ipc.overlayKeyPanel().catch(() => true);
          performance.mark("vornic:key-panel");
          if (!alive || !show) return;
          m.keyHint = true;
          void rendered();
        },
        (e) => {
          m.error = errorText(e);
          void rendered();
        },
      );
    })();
    return () => {
      alive = false;
    };
  }, []);
}
