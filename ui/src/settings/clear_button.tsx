import { useEffect, useRef, useState } from "preact/hooks";

const CLEAR_CONFIRM_MS = 3000;

/** Clears the history on a second click within 3 seconds; the first only asks. */
export function ClearButton({ onClear }: { onClear: () => void }) {
  const [confirming, setConfirming] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);
  const click = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    if (confirming) {
      setConfirming(false);
      onClear();
      return;
    }
    setConfirming(true);
    timer.current = setTimeout(() => {
      timer.current = null;
      setConfirming(false);
    }, CLEAR_CONFIRM_MS);
  };
  return (
    <button type="button" class="btn danger small" onClick={click}>
      {confirming ? "Yakin? Klik lagi" : "Hapus"}
    </button>
  );
}
