import type { Settings } from "../../shared/types";
import { Card, SwitchRow, TextRow } from "../layout";
import { fileNamePatternPatch, saveDirPatch } from "../logic";
import type { Update } from "../update";
import type { FieldTexts } from "./fields";

type Props = {
  settings: Settings;
  update: Update;
  texts: FieldTexts;
  setText(field: keyof FieldTexts, text: string): void;
};

export function CaptureTab({ settings, update, texts, setText }: Props) {
  const c = settings.capture;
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
        hint={"Kosong = folder Pictures\\Vornic"}
        placeholder="(bawaan)"
        value={texts.saveDir}
        onInput={(text) => setText("saveDir", text)}
        onLeave={(text) => void update(saveDirPatch(text))}
      />
      <TextRow
        id="capture-fileNamePattern"
        label="Pola nama file"
        hint="{yyyy} {MM} {dd} {HH} {mm} {ss}"
        value={texts.fileNamePattern}
        onInput={(text) => setText("fileNamePattern", text)}
        onLeave={(text) => void update(fileNamePatternPatch(text))}
      />
    </Card>
  );
}
