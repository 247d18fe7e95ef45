import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { TEXT_SIZES } from "../annotate/constants";
import { toDocument } from "../annotate/document";
import { exportSelection } from "../annotate/export";
import { commitText, redo, undo } from "../annotate/layer";
import { TextBoxInput } from "../annotate/text_box";
import type { Point } from "../annotate/types";
import { ErrorToast, Kbd } from "../shared/controls";
import { errorText, ipc, onPhysicalPointer } from "../shared/ipc";
import type { CaptureAction } from "../shared/types";
import { hasArea, newEditor, restylePicked, type Effect } from "./editor";
import { newModel, winSize } from "./model";
import { KeyHint } from "./key_hint";
import { EditorPainter } from "./paint";
import { PhysicalPointer } from "./physical_pointer";
import { badgePosition, badgeText, stackToolbar, toolbarPosition } from "./placement";
import { Toolbar } from "./toolbar";
import { usePointer } from "./use_pointer";
import { useStartup } from "./use_startup";
import { useWindowKeys } from "./use_window_keys";

export { FRAME_LOAD_FAILED } from "./model";

export function Overlay({ now = () => performance.now() }: { now?: () => number }) {
  const st = useRef(newEditor()).current;
  const m = useRef(newModel()).current;
  const painter = useRef(new EditorPainter()).current;
  const physical = useRef(new PhysicalPointer()).current;
  useEffect(() => {
    let off: (() => void) | null = null;
    let gone = false;
    onPhysicalPointer((x, y) => physical.hear({ x, y })).then(
      (unsubscribe) => {
        if (!unsubscribe) return;
        physical.offered = true;
        if (gone) unsubscribe();
        else off = unsubscribe;
      },
      () => {},
    );
    return () => {
      gone = true;
      off?.();
    };
  }, []);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const barRef = useRef<HTMLDivElement>(null);
  const [, setTick] = useState(0);
  const rerender = () => setTick((t) => t + 1);
  // Waiters for the next commit of a re-render: the start-up paints the canvas in the same task as the
  // DOM it has just rendered, so one frame of the compositor shows both.
  const commits = useRef<(() => void)[]>([]).current;
  useLayoutEffect(() => {
    for (const done of commits.splice(0)) done();
  });
  const rendered = () =>
    new Promise<void>((resolve) => {
      commits.push(resolve);
      rerender();
    });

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

  const commit = async (action: CaptureAction) => {
    const sel = st.sel;
    if (!hasArea(sel) || !m.frame || !m.info || m.busy) return;
    m.busy = true;
    rerender();
    try {
      const bytes = await exportSelection(m.frame, { ...sel }, [...st.anns], frameScale());
      await ipc.captureCommit(bytes, m.info.sessionId, action, toDocument(sel, st.anns, frameScale()));
      // On success the core ends the session and removes the overlay.
    } catch (e) {
      m.error = errorText(e);
      m.busy = false;
      rerender();
    }
  };

  // A text box wraps at the selection's right edge, where the picture ends.
  const openBox = (p: Point, replaces?: number) => {
    const old = replaces === undefined ? undefined : st.anns[replaces];
    if (old?.type === "text") {
      st.color = old.color;
      const idx = TEXT_SIZES.indexOf(old.size as (typeof TEXT_SIZES)[number]);
      if (idx >= 0) st.widthIdx = idx;
      m.box = { id: ++m.boxSeq, x: old.x, y: old.y, value: old.text, wrap: old.wrap ?? 100000, replaces };
    } else {
      const right = st.sel ? st.sel.x + st.sel.w : window.innerWidth;
      m.box = { id: ++m.boxSeq, x: p.x, y: p.y, value: "", wrap: Math.max(1, right - p.x) };
    }
    m.boxOpenedAt = now();
  };

  const closeBox = (id: number, keep: boolean) => {
    if (!m.box || m.box.id !== id) return;
    if (keep) commitText(st, m.box);
    // A text changed in its box is let go, as a new one is.
    if (m.box.replaces !== undefined) st.picked = null;
    m.box = null;
    rerender();
  };

  useStartup(st, m, rendered, paint);
  useWindowKeys(st, m, { cancel, commit: (a) => void commit(a), rerender });
  const pointer = usePointer(
    st,
    m,
    {
      closeBox: (keep) => m.box && closeBox(m.box.id, keep),
      openBox,
      apply,
      rerender,
      canvas: () => canvasRef.current,
    },
    physical,
  );

  // Repaint after every render; measure the toolbar and render once more when its size changed,
  // or when its one row has come not to fit the window (or to fit again).
  useLayoutEffect(() => {
    paint();
    const bar = barRef.current;
    if (!bar) return;
    const size = { w: bar.offsetWidth, h: bar.offsetHeight };
    const stacked = bar.classList.contains("stacked");
    if (!stacked) m.tbOneRow = size.w;
    const changed = size.w !== m.tb.w || size.h !== m.tb.h;
    m.tb = size;
    if (changed || stacked !== stackToolbar(m.tbOneRow, window.innerWidth)) rerender();
  });

  const win = winSize();
  const sel = st.sel;
  const showBar = st.phase === "edit" && hasArea(sel);
  const bar = showBar ? toolbarPosition(sel, m.tb, win) : null;
  const badge = hasArea(sel) ? badgePosition(sel) : null;
  const box = m.box;

  return (
    <div class="overlay" data-shapes={st.anns.length}>
      <canvas ref={canvasRef} class="overlay-canvas" {...pointer} />
      {m.noFrame && (
        <div class="card no-frame">
          Layar tidak dapat ditampilkan. Tekan<Kbd>Esc</Kbd>untuk keluar.
        </div>
      )}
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
            if (m.box?.id !== box.id) return;
            m.box.value = v;
            rerender();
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
          stacked={stackToolbar(m.tbOneRow, win.w)}
          barRef={barRef}
          onChange={() => {
            restylePicked(st);
            rerender();
          }}
          onUndo={() => {
            st.picked = null;
            undo(st);
            rerender();
          }}
          onRedo={() => {
            st.picked = null;
            redo(st);
            rerender();
          }}
          onCancel={cancel}
          onCommit={(a) => void commit(a)}
        />
      )}
      {m.keyHint && (
        <KeyHint
          onDone={() => {
            m.keyHint = false;
            rerender();
          }}
        />
      )}
      {m.error !== null && (
        <ErrorToast
          class="toast-err"
          text={m.error}
          onDismiss={() => {
            m.error = null;
            rerender();
          }}
        />
      )}
    </div>
  );
}
