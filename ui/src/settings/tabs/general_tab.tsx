import type { Settings } from "../../shared/types";
import { Card, Row, SwitchRow } from "../layout";
import type { Update } from "../update";

type Props = { settings: Settings; update: Update; onOpenFolder(): void };

export function GeneralTab({ settings, update, onOpenFolder }: Props) {
  return (
    <>
      <Card title="Umum">
        <SwitchRow
          id="general-launchAtLogin"
          label="Jalan saat login"
          hint="Vornic langsung aktif di tray setelah komputer menyala."
          checked={settings.general.launchAtLogin}
          onToggle={(launchAtLogin) => update({ general: { launchAtLogin } })}
        />
      </Card>
      <Card title="Data" hint="Semua data disimpan di komputer ini. Vornic tidak mengirim apa pun ke internet.">
        <Row label="Folder data (history, gambar)">
          <button type="button" class="btn small" onClick={onOpenFolder}>
            Buka folder
          </button>
        </Row>
      </Card>
    </>
  );
}
