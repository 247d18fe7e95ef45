import { useEffect, useRef, useState } from "preact/hooks";
import { errorText, ipc } from "../../shared/ipc";
import { Switch } from "../../shared/controls";
import type { Settings, ShortcutBoard } from "../../shared/types";
import { Card, Row, hintId } from "../layout";
import {
  resetShortcutsPatch,
  shortcutPatch,
  shortcutStateText,
  shortcutSwitchPatch,
  type ShortcutField,
} from "../logic";
import { ShortcutRecorder } from "../recorder";
import type { Update } from "../update";

const SHORTCUT_ROWS: [ShortcutField, string][] = [
  ["openHistory", "Buka clipboard history"],
  ["captureRegion", "Screenshot area"],
  ["captureFullscreen", "Screenshot fullscreen"],
];

export function ShortcutTab({ settings, update }: { settings: Settings; update: Update }) {
  // The line under each recorder; a reset to the defaults clears them all.
  const [errors, setErrors] = useState<Partial<Record<ShortcutField, string | null>>>({});
  // What became of each shortcut in the system, asked again whenever the shortcuts change.
  const [board, setBoard] = useState<ShortcutBoard | null>(null);
  // The last chord of each shortcut, so that switching one back on brings it back.
  const last = useRef<Partial<Record<ShortcutField, string>>>({});
  for (const [field] of SHORTCUT_ROWS) {
    const chord = settings.shortcuts[field];
    if (chord) last.current[field] = chord;
  }

  const { openHistory, captureRegion, captureFullscreen } = settings.shortcuts;
  useEffect(() => {
    let gone = false;
    ipc.shortcutsState().then(
      (b) => !gone && setBoard(b),
      () => {},
    );
    return () => {
      gone = true;
    };
  }, [openHistory, captureRegion, captureFullscreen]);

  const reset = async () => {
    const { error } = await update(resetShortcutsPatch());
    if (error === null) setErrors({});
  };
  const retry = async (field: ShortcutField) => {
    try {
      setBoard(await ipc.shortcutsRetry());
      setErrors((e) => ({ ...e, [field]: null }));
    } catch (e) {
      setErrors((old) => ({ ...old, [field]: errorText(e) }));
    }
  };

  return (
    <Card
      title="Shortcut global"
      hint="Klik kotak, lalu tekan kombinasi baru. Kalau bentrok dengan aplikasi lain, shortcut lama tetap dipakai."
    >
      {SHORTCUT_ROWS.map(([field, label]) => {
        const entry = board?.[field];
        const id = `shortcut-${field}`;
        const on = settings.shortcuts[field] !== null;
        return (
          <Row key={field} label={label} control={id} hint={shortcutStateText(entry)}>
            <div class={`shortcut-controls state-${entry?.state ?? "unknown"}`}>
              {entry?.state === "held" && (
                <button type="button" class="btn small" onClick={() => void retry(field)}>
                  Coba lagi
                </button>
              )}
              <ShortcutRecorder
                id={id}
                value={settings.shortcuts[field]}
                error={errors[field] ?? null}
                onError={(text) => setErrors((e) => ({ ...e, [field]: text }))}
                onRecord={async (combo) => (await update(shortcutPatch(field, combo))).error}
                describedBy={entry ? hintId(id) : undefined}
              />
              <Switch
                id={`${id}-on`}
                checked={on}
                label={`${label} aktif`}
                onToggle={async (next) => {
                  const { error } = await update(shortcutSwitchPatch(field, next, last.current[field] ?? null));
                  setErrors((e) => ({ ...e, [field]: error }));
                }}
              />
            </div>
          </Row>
        );
      })}
      <Row label="Kembalikan ke bawaan">
        <button type="button" class="btn small" onClick={() => void reset()}>
          Reset
        </button>
      </Row>
    </Card>
  );
}
