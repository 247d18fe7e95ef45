import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { TEXT_SIZES } from "../annotate/constants";
import { exportSelection } from "../annotate/export";
import { clamp } from "../annotate/geometry";
import { commitText, redo, undo } from "../annotate/layer";
import { TextBoxInput } from "../annotate/text_box";
import type { Point, TextBox } from "../annotate/types";
import { errorText, frameUrl, ipc, type FrameInfo } from "../shared/ipc";
import { cursorAt, hasArea, newEditor, pointerDown, pointerMove, pointerUp, type Effect } from "./editor";
import { handleKey } from "./keys";
import { EditorPainter } from "./paint";
import { badgePosition, badgeText, toolbarPosition, type Size } from "./placement";
import { Toolbar } from "./toolbar";

export const FRAME_LOAD_FAILED = "gambar layar tidak dapat dimuat";

// Page state besides the editor record; mutable, read by the window listeners.
type Model = {
  info: FrameInfo | null;
  frame: HTMLImageElement | null;
  box: TextBox | null;
  boxOpenedAt: number;
  boxSeq: number;
  busy: boolean;
  error: string | null;
  tb: Size;
};

const winSize = (): Size => ({ w: window.innerWidth, h: window.innerHeight });

function loadFrame(sessionId: string): Promise<HTMLImageElement> {
  const img = new Image();
  // Anonymous, so that a canvas that paints the frame can still be exported.
  img.crossOrigin = "anonymous";
  img.src = frameUrl(sessionId);
  return img.decode().then(
    () => img,
    () => Promise.reject(FRAME_LOAD_FAILED),
  );
}

// Text and counters must be drawn in their own face from the first paint.
async function fontsLoaded(): Promise<void> {
  try {
    await Promise.all([document.fonts.load(`800 24px "Archivo"`), document.fonts.load(`700 14px "Archivo"`)]);
  } catch {
    // Drawn with the fallback face then.
  }
}

const nextTurn = () => new Promise<void>((r) => setTimeout(r, 0));

export function Overlay({ now = () => performance.now() }: { now?: () => number }) {
  const st = useRef(newEditor()).current;
  const m = useRef<Model>({
    info: null,
    frame: null,
    box: null,
    boxOpenedAt: 0,
    boxSeq: 0,
    busy: false,
    error: null,
    tb: { w: 0, h: 0 },
  }).current;
  const painter = useRef(new EditorPainter()).current;
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const barRef = useRef<HTMLDivElement>(null);
  const [, setTick] = useState(0);
  const rerender = () => setTick((t) => t + 1);

  const frameScale = () => (m.frame ? m.frame.naturalWidth / window.innerWidth : 1);

  // `fresh` is false only for the moves of a drawing drag, where nothing but the draft changed.
  const paint = (fresh = true) => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    const input = { st, frame: m.frame, frameScale: frameScale(), dpr: window.devicePixelRatio || 1, win: winSize() };
    painter.paint(canvas, input, fresh);
  };

  const apply = (effect: Effect) => {
    if (effect === "canvas") paint(false);
    else if (effect !== "none") rerender();
  };

  const cancel = () => {
    ipc.captureCancel().catch(() => {});
  };

  const commit = async (action: "copy" | "save") => {
    const sel = st.sel;
    if (!hasArea(sel) || !m.frame || !m.info || m.busy) return;
    m.busy = true;
    rerender();
    try {
      const bytes = await exportSelection(m.frame, { ...sel }, [...st.anns], frameScale());
      await ipc.captureCommit(bytes, m.info.sessionId, action);
      // On success the core ends the session and removes the overlay.
    } catch (e) {
      m.error = errorText(e);
      m.busy = false;
      rerender();
    }
  };

  const openBox = (p: Point) => {
    m.box = { id: ++m.boxSeq, x: p.x, y: p.y, value: "" };
    m.boxOpenedAt = now();
  };

  const closeBox = (id: number, keep: boolean) => {
    if (!m.box || m.box.id !== id) return;
    if (keep) commitText(st, m.box);
    m.box = null;
    rerender();
  };

  // Start-up: frame info, frame image, initial selection, fonts, paint, ready.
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

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (m.box) return; // the box handles its own keys
      const r = handleKey(e, st, winSize(), { cancel, commit: (a) => void commit(a) });
      if (!r) return;
      if (r.suppress) e.preventDefault();
      rerender();
    };
    const onResize = () => rerender();
    window.addEventListener("keydown", onKey);
    window.addEventListener("resize", onResize);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("resize", onResize);
    };
  }, []);

  // Repaint after every render; re-render once more when the toolbar's size changed.
  useLayoutEffect(() => {
    paint();
    const bar = barRef.current;
    const size = bar ? { w: bar.offsetWidth, h: bar.offsetHeight } : m.tb;
    if (size.w !== m.tb.w || size.h !== m.tb.h) {
      m.tb = size;
      rerender();
    }
  });

  const point = (e: PointerEvent): Point => {
    const w = winSize();
    return { x: clamp(e.clientX, 0, w.w), y: clamp(e.clientY, 0, w.h) };
  };

  const onPointerDown = (e: PointerEvent) => {
    if (e.button !== 0 || !e.isPrimary || m.busy) return;
    const p = point(e);
    if (m.box) closeBox(m.box.id, true);
    (e.currentTarget as HTMLCanvasElement).setPointerCapture(e.pointerId);
    const effect = pointerDown(st, p);
    if (effect === "text") openBox(p);
    apply(effect);
  };

  const onPointerMove = (e: PointerEvent) => {
    const p = point(e);
    if (!st.drag) {
      const c = canvasRef.current;
      const cursor = cursorAt(st, p);
      if (c && c.style.cursor !== cursor) c.style.cursor = cursor;
      return;
    }
    apply(pointerMove(st, p, e.shiftKey, winSize()));
  };

  const onPointerUp = (e: PointerEvent) => {
    if (e.button !== 0 || !st.drag) return;
    pointerUp(st);
    rerender();
  };

  const win = winSize();
  const sel = st.sel;
  const showBar = st.phase === "edit" && hasArea(sel);
  const bar = showBar ? toolbarPosition(sel, m.tb, win) : null;
  const badge = hasArea(sel) ? badgePosition(sel) : null;
  const box = m.box;

  return (
    <div class="overlay">
      <canvas
        ref={canvasRef}
        class="overlay-canvas"
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={onPointerUp}
      />
      {badge && sel && (
        <div class="badge size-badge" style={{ left: `${badge.left}px`, top: `${badge.top}px` }}>
          {badgeText(sel, frameScale())}
        </div>
      )}
      {box && (
        <TextBoxInput
          key={box.id}
          box={box}
          color={st.color}
          size={TEXT_SIZES[st.widthIdx]}
          openedAt={m.boxOpenedAt}
          now={now}
          onInput={(v) => {
            if (m.box?.id === box.id) m.box.value = v;
          }}
          onCommit={() => closeBox(box.id, true)}
          onDiscard={() => closeBox(box.id, false)}
        />
      )}
      {bar && (
        <Toolbar
          st={st}
          busy={m.busy}
          left={bar.left}
          top={bar.top}
          barRef={barRef}
          onChange={rerender}
          onUndo={() => {
            undo(st);
            rerender();
          }}
          onRedo={() => {
            redo(st);
            rerender();
          }}
          onCancel={cancel}
          onCommit={(a) => void commit(a)}
        />
      )}
      {m.error !== null && <div class="error toast-err">{m.error}</div>}
    </div>
  );
}
