import { useEffect, useState } from "preact/hooks";
import { Kbd, cx } from "../shared/controls";
import { comboFromKeyEvent, isModifierKey } from "./logic";

export const COMBO_HINT = "Pakai kombinasi dengan Ctrl / Alt / Shift, lalu satu huruf, angka, atau F1–F24.";

type Props = {
  label: string;
  value: string | null;
  /** Stores the new shortcut; resolves with the failure text, or null when it was accepted. */
  onRecord: (combo: string) => Promise<string | null>;
};

/** A button that shows a shortcut as keycaps and, once clicked, takes the next key combination. */
export function ShortcutRecorder({ label, value, onRecord }: Props) {
  const [recording, setRecording] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!recording) return;
    // Caught before anything else on the page, so that no key press does its usual work.
    const onKey = async (e: KeyboardEvent) => {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (e.key === "Escape") {
        setRecording(false);
        return setError(null);
      }
      if (isModifierKey(e.key)) return;
      const combo = comboFromKeyEvent(e);
      if (!combo) return setError(COMBO_HINT);
      setRecording(false);
      setError(null);
      setError(await onRecord(combo));
    };
    window.addEventListener("keydown", onKey, { capture: true });
    return () => window.removeEventListener("keydown", onKey, { capture: true });
  }, [recording, onRecord]);

  const parts = value ? value.split("+") : [];
  return (
    <div class="recorder">
      <button
        type="button"
        class={cx("keys", recording && "rec", error !== null && "bad")}
        aria-label={label}
        onClick={() => {
          setError(null);
          setRecording(true);
        }}
        onBlur={() => setRecording(false)}
      >
        {recording ? (
          <span class="keys-note">Tekan kombinasi… (Esc batal)</span>
        ) : parts.length > 0 ? (
          parts.map((p, i) => <Kbd key={i}>{p}</Kbd>)
        ) : (
          <span class="keys-note">(nonaktif)</span>
        )}
      </button>
      {error !== null && <div class="keys-error">{error}</div>}
    </div>
  );
}
