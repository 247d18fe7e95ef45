import { useState } from "preact/hooks";
import type { Settings } from "../../shared/types";
import { Card, Row } from "../layout";
import { resetShortcutsPatch, shortcutPatch, type ShortcutField } from "../logic";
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
  const reset = async () => {
    const { error } = await update(resetShortcutsPatch());
    if (error === null) setErrors({});
  };
  return (
    <Card
      title="Shortcut global"
      hint="Klik kotak, lalu tekan kombinasi baru. Kalau bentrok dengan aplikasi lain, shortcut lama tetap dipakai."
    >
      {SHORTCUT_ROWS.map(([field, label]) => (
        <Row key={field} label={label} control={`shortcut-${field}`}>
          <ShortcutRecorder
            id={`shortcut-${field}`}
            value={settings.shortcuts[field]}
            error={errors[field] ?? null}
            onError={(text) => setErrors((e) => ({ ...e, [field]: text }))}
            onRecord={async (combo) => (await update(shortcutPatch(field, combo))).error}
          />
        </Row>
      ))}
      <Row label="Kembalikan ke bawaan">
        <button type="button" class="btn small" onClick={() => void reset()}>
          Reset
        </button>
      </Row>
    </Card>
  );
}
