import { Switch } from "../../shared/controls";
import type { Settings } from "../../shared/types";
import { Card, Row, hintId } from "../layout";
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
      <Row label="Salin ke clipboard" control="capture-copyToClipboard">
        <Switch
          id="capture-copyToClipboard"
          checked={c.copyToClipboard}
          onToggle={(copyToClipboard) => update({ capture: { copyToClipboard } })}
        />
      </Row>
      <Row label="Tambahkan ke history" control="capture-addToHistory">
        <Switch
          id="capture-addToHistory"
          checked={c.addToHistory}
          onToggle={(addToHistory) => update({ capture: { addToHistory } })}
        />
      </Row>
      <Row
        label="Selalu simpan ke file"
        hint="Ctrl+S di layar capture menyimpan file kapan saja."
        control="capture-saveToDisk"
      >
        <Switch
          id="capture-saveToDisk"
          describedBy={hintId("capture-saveToDisk")}
          checked={c.saveToDisk}
          onToggle={(saveToDisk) => update({ capture: { saveToDisk } })}
        />
      </Row>
      <Row label="Folder simpan" hint={"Kosong = folder Pictures\\Vornic"} control="capture-saveDir">
        <input
          id="capture-saveDir"
          class="input"
          type="text"
          placeholder="(bawaan)"
          spellcheck={false}
          aria-describedby={hintId("capture-saveDir")}
          value={texts.saveDir}
          onInput={(e) => setText("saveDir", e.currentTarget.value)}
          onBlur={(e) => void update(saveDirPatch(e.currentTarget.value))}
        />
      </Row>
      <Row label="Pola nama file" hint="{yyyy} {MM} {dd} {HH} {mm} {ss}" control="capture-fileNamePattern">
        <input
          id="capture-fileNamePattern"
          class="input"
          type="text"
          spellcheck={false}
          aria-describedby={hintId("capture-fileNamePattern")}
          value={texts.fileNamePattern}
          onInput={(e) => setText("fileNamePattern", e.currentTarget.value)}
          onBlur={(e) => void update(fileNamePatternPatch(e.currentTarget.value))}
        />
      </Row>
    </Card>
  );
}
