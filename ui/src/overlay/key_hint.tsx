import { Kbd } from "../shared/controls";

// The keys of the overlay, for its first openings; it fades by itself and never takes the pointer.
const LINES: [keys: string[], what: string][] = [
  [["Enter"], "Copy"],
  [["Ctrl", "S"], "Simpan ke file + copy"],
  [["Esc"], "Batal"],
  [["←", "↑", "→", "↓"], "Geser area (Shift: 10px)"],
  [["V", "A", "R", "T"], "Alat (lihat toolbar)"],
  [["1–8"], "Warna"],
  [["Ctrl", "Z"], "Undo"],
];

export function KeyHint({ onDone }: { onDone(): void }) {
  return (
    <div class="card key-hint" role="note" aria-label="Tombol di layar capture" onAnimationEnd={onDone}>
      <div class="key-hint-title">Seret untuk memilih area</div>
      {LINES.map(([keys, what]) => (
        <div class="key-hint-row" key={what}>
          <span class="key-hint-keys">
            {keys.map((k) => (
              <Kbd key={k}>{k}</Kbd>
            ))}
          </span>
          <span>{what}</span>
        </div>
      ))}
    </div>
  );
}
