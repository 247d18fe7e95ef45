import { useState } from "preact/hooks";
import { errorText, ipc } from "../../shared/ipc";
import type { Settings } from "../../shared/types";
import { examplesFor } from "../examples";
import { Card, SwitchRow, TextRow } from "../layout";
import type { Fields, Update } from "../update";

type Props = {
  settings: Settings;
  update: Update;
  fields: Fields;
  /** The platform app_info names, whose paths the examples use. */
  os: string;
  /** Shows a failure in the toast. */
  onError(text: string): void;
};

export function CaptureTab({ settings, update, fields, os, onError }: Props) {
  const c = settings.capture;
  const { texts, setText, commit } = fields;
  // The system's folder chooser; the folder chosen is shown and saved as a typed one is. Cancelling
  // changes nothing.
  const [picking, setPicking] = useState(false);
  const pickFolder = async () => {
    setPicking(true);
    try {
      const chosen = await ipc.settingsPickFolder();
      if (chosen !== null) {
        setText("saveDir", chosen);
        await commit("saveDir", chosen);
      }
    } catch (e) {
      onError(errorText(e));
    } finally {
      setPicking(false);
    }
  };
  return (
    <Card title="Screenshot">
      <SwitchRow
        id="capture-copyToClipboard"
        label="Salin ke clipboard"
        checked={c.copyToClipboard}
        onToggle={(copyToClipboard) => update({ capture: { copyToClipboard } })}
      />
      <SwitchRow
        id="capture-addToHistory"
        label="Tambahkan ke history"
        checked={c.addToHistory}
        onToggle={(addToHistory) => update({ capture: { addToHistory } })}
      />
      <SwitchRow
        id="capture-saveToDisk"
        label="Selalu simpan ke file"
        hint="Ctrl+S di layar capture menyimpan file kapan saja."
        checked={c.saveToDisk}
        onToggle={(saveToDisk) => update({ capture: { saveToDisk } })}
      />
      <TextRow
        id="capture-saveDir"
        label="Folder simpan"
        hint={`Kosong = folder ${examplesFor(os).saveDir}`}
        placeholder="(bawaan)"
        value={texts.saveDir}
        onInput={(text) => setText("saveDir", text)}
        onCommit={(text) => void commit("saveDir", text)}
        action={
          <button
            type="button"
            class="btn small"
            id="capture-saveDir-pick"
            aria-label="Pilih folder"
            disabled={picking}
            onClick={() => void pickFolder()}
          >
            Pilih…
          </button>
        }
      />
      <TextRow
        id="capture-fileNamePattern"
        label="Pola nama file"
        hint="{yyyy} {MM} {dd} {HH} {mm} {ss}"
        value={texts.fileNamePattern}
        onInput={(text) => setText("fileNamePattern", text)}
        onCommit={(text) => void commit("fileNamePattern", text)}
      />
      <SwitchRow
        id="pins-restore"
        label="Pin kembali setelah mulai ulang"
        hint="Gambar yang di-pin di layar muncul lagi di tempatnya saat Vornic dibuka."
        checked={settings.pins?.restore ?? true}
        onToggle={(restore) => update({ pins: { restore } })}
      />
    </Card>
  );
}
