import { useEffect, useRef, useState } from "preact/hooks";
import { Kbd, cx } from "../shared/controls";
import { comboFromKeyEvent, isModifierKey } from "./logic";

/**
 * A chord that the window manager or another program grabs never reaches the page: after this long
 * without a chord the recorder says so instead of waiting silently.
 */
export const SILENT_MS = 3000;
export const SILENT_HINT =
  "Belum ada kombinasi yang sampai. Kalau sudah ditekan, kombinasi itu dipakai sistem atau aplikasi lain: coba yang lain, atau Esc.";

export const COMBO_HINT = "Pakai kombinasi dengan Ctrl / Alt / Shift, lalu satu huruf, angka, atau F1–F24.";

type Props = {
  id: string;
  value: string | null;
  /** The text under the control: a refused shortcut's message or the hint; null for none. */
  error: string | null;
  onError(text: string | null): void;
  /** Stores the new shortcut; resolves with the failure text, or null when it was accepted. */
  onRecord(combo: string): Promise<string | null>;
  describedBy?: string;
};

/** A button that shows a shortcut as keycaps and, once clicked, takes the next key combination. */
export function ShortcutRecorder({ id, value, error, onError, onRecord, describedBy }: Props) {
  const [recording, setRecording] = useState(false);
  const [silent, setSilent] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  // The latest props, for the key listener that outlives a render.
  const props = useRef({ onError, onRecord });
  props.current = { onError, onRecord };
  const listener = useRef<((e: KeyboardEvent) => void) | null>(null);

  const stop = () => {
    if (listener.current) window.removeEventListener("keydown", listener.current, { capture: true });
    listener.current = null;
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
    setRecording(false);
    setSilent(false);
  };

  // Caught before anything else on the page, so that no key press does its usual work.
  const onKey = async (e: KeyboardEvent) => {
    e.preventDefault();
    e.stopImmediatePropagation();
    if (e.key === "Escape") {
      stop();
      return props.current.onError(null);
    }
    if (isModifierKey(e.key)) return;
    const combo = comboFromKeyEvent(e);
    if (!combo) return props.current.onError(COMBO_HINT);
    stop();
    props.current.onError(null);
    props.current.onError(await props.current.onRecord(combo));
  };

  // The listener is in place before the button says it records, so that a chord pressed at
  // once is taken too and never does its usual work.
  const start = () => {
    if (!listener.current) {
      listener.current = (e) => void onKey(e);
      window.addEventListener("keydown", listener.current, { capture: true });
    }
    props.current.onError(null);
    setRecording(true);
    setSilent(false);
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = setTimeout(() => setSilent(true), SILENT_MS);
  };

  useEffect(() => stop, []);

  const parts = value ? value.split("+") : [];
  return (
    <div class="recorder">
      <button
        id={id}
        type="button"
        class={cx("keys", recording && "rec", error !== null && "bad")}
        aria-describedby={[describedBy, error !== null ? `${id}-error` : null].filter(Boolean).join(" ") || undefined}
        onClick={start}
        onBlur={stop}
      >
        {recording ? (
          <span class="keys-note">Tekan kombinasi… (Esc batal)</span>
        ) : parts.length > 0 ? (
          parts.map((p, i) => <Kbd key={i}>{p}</Kbd>)
        ) : (
          <span class="keys-note">(nonaktif)</span>
        )}
      </button>
      {silent && error === null && (
        <div class="keys-silent" role="status">
          {SILENT_HINT}
        </div>
      )}
      {error !== null && (
        <div class="keys-error" id={`${id}-error`}>
          {error}
        </div>
      )}
    </div>
  );
}
