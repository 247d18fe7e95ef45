import { useEffect, useState } from "preact/hooks";
import { ipc } from "../../shared/ipc";
import type { Settings } from "../../shared/types";
import { ClearButton } from "../clear_button";
import { SecretRows } from "./secret_rows";
import { Card, Row, SwitchRow, hintId } from "../layout";
import { enterCommits } from "../enter";
import { examplesFor, withAppLine } from "../examples";
import { SizeLimitRow } from "../size_limit_row";
import type { Fields, Update } from "../update";

type Props = {
  settings: Settings;
  update: Update;
  fields: Fields;
  /** The platform app_info names, whose program names the examples use. */
  os: string;
  onClear(): void;
};

/** The language choices for the words of images, by the names of their language data. */
const LANGUAGE_CHOICES: [string, string][] = [
  ["ind+eng", "Indonesia dan Inggris"],
  ["ind", "Indonesia"],
  ["eng", "Inggris"],
];

export function HistoryTab({ settings, update, fields, os, onClear }: Props) {
  const h = settings.history;
  const recognize = h.recognizeText ?? true;
  const languages = (h.recognitionLanguages ?? ["ind", "eng"]).join("+");
  const { texts, setText, commit } = fields;
  // The programs recently seen as sources, offered for the ignore list. They are only a help: when
  // they cannot be had, the field is shown without them.
  const [sources, setSources] = useState<string[]>([]);
  useEffect(() => {
    let gone = false;
    ipc.historySources().then(
      (names) => gone || setSources(names),
      () => {},
    );
    return () => {
      gone = true;
    };
  }, []);
  const addApp = (name: string) => {
    const text = withAppLine(texts.ignoredApps, name);
    if (text === texts.ignoredApps) return;
    setText("ignoredApps", text);
    void commit("ignoredApps", text);
  };
  const sendLimit = async (el: HTMLInputElement) => {
    const { settings: stored } = await commit("maxItems", el.value, el.validity.badInput);
    // The field shows the limit the core keeps: the one it stored (raised or lowered into its
    // range), or the one it kept after refusing the text.
    const limit = String((stored ?? settings).history.maxItems);
    setText("maxItems", limit, { isSent: true });
    el.value = limit;
  };
  return (
    <>
      <Card title="Clipboard history">
        <SwitchRow
          id="history-enabled"
          label="Rekam clipboard"
          checked={h.enabled}
          onToggle={(enabled) => update({ history: { enabled } })}
        />
        <SwitchRow
          id="history-storeImages"
          label="Simpan gambar"
          hint="Gambar yang di-copy ikut direkam (disimpan di disk)."
          checked={h.storeImages}
          onToggle={(storeImages) => update({ history: { storeImages } })}
        />
        <SwitchRow
          id="history-pasteOnSelect"
          label="Enter langsung paste"
          hint="Mati: Enter hanya meng-copy item ke clipboard."
          checked={h.pasteOnSelect}
          onToggle={(pasteOnSelect) => update({ history: { pasteOnSelect } })}
        />
        <SecretRows settings={settings} update={update} />
        <SwitchRow
          id="history-recognizeText"
          label="Kenali teks di gambar"
          hint="Teks dan kode QR di gambar ikut bisa dicari. Semua diproses di komputer ini."
          checked={recognize}
          onToggle={(recognizeText) => update({ history: { recognizeText } })}
        />
        <Row label="Bahasa teks gambar" hint="Bahasa yang dikenali di gambar." control="history-recognitionLanguages">
          <select
            id="history-recognitionLanguages"
            class="input narrow"
            aria-describedby={hintId("history-recognitionLanguages")}
            disabled={!recognize}
            value={languages}
            onChange={(e) => update({ history: { recognitionLanguages: e.currentTarget.value.split("+") } })}
          >
            {LANGUAGE_CHOICES.some(([value]) => value === languages) || (
              <option value={languages}>{languages.replaceAll("+", ", ")}</option>
            )}
            {LANGUAGE_CHOICES.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </Row>
        <Row label="Batas jumlah item" hint="50–5000. Item yang di-pin tidak dihitung." control="history-maxItems">
          <input
            id="history-maxItems"
            class="input narrow"
            type="number"
            min={50}
            max={5000}
            aria-describedby={hintId("history-maxItems")}
            value={texts.maxItems}
            onInput={(e) => setText("maxItems", e.currentTarget.value, { bad: e.currentTarget.validity.badInput })}
            onBlur={(e) => void sendLimit(e.currentTarget)}
            onKeyDown={enterCommits((el) => void sendLimit(el))}
          />
        </Row>
        <SizeLimitRow
          field="maxTextBytes"
          label="Batas ukuran teks"
          hint="1–10240 KB. Teks atau daftar file yang lebih besar tidak direkam."
          settings={settings}
          fields={fields}
        />
        <SizeLimitRow
          field="maxImageBytes"
          label="Batas ukuran gambar"
          hint="1–200 MB, ukuran piksel tanpa kompresi. Gambar yang lebih besar tidak direkam."
          settings={settings}
          fields={fields}
        />
        <Row
          label="Abaikan aplikasi"
          hint={`Satu nama per baris, mis. ${examplesFor(os).ignoredApp}`}
          control="history-ignoredApps"
        >
          <div class="apps-field">
            <textarea
              id="history-ignoredApps"
              class="input apps"
              spellcheck={false}
              aria-describedby={hintId("history-ignoredApps")}
              value={texts.ignoredApps}
              onInput={(e) => setText("ignoredApps", e.currentTarget.value)}
              onBlur={(e) => void commit("ignoredApps", e.currentTarget.value)}
              // Enter still starts a new line; what is written so far is kept at once.
              onKeyDown={enterCommits((el) => void commit("ignoredApps", el.value), { keepDefault: true })}
            />
            {sources.length > 0 && (
              <div class="chips" role="group" aria-label="Baru terlihat">
                <span class="chips-label">Baru terlihat:</span>
                {sources.map((name) => (
                  <button type="button" class="chip" key={name} onClick={() => addApp(name)}>
                    {name}
                  </button>
                ))}
              </div>
            )}
          </div>
        </Row>
        <Row
          label="Tombol paste per aplikasi"
          hint="Satu per baris: nama = Ctrl+V, Ctrl+Shift+V atau Shift+Insert. Terminal yang dikenal sudah diatur."
          control="history-pasteKeys"
        >
          <textarea
            id="history-pasteKeys"
            class="input apps"
            spellcheck={false}
            aria-describedby={hintId("history-pasteKeys")}
            value={texts.pasteKeys}
            onInput={(e) => setText("pasteKeys", e.currentTarget.value)}
            onBlur={(e) => void commit("pasteKeys", e.currentTarget.value)}
            onKeyDown={enterCommits((el) => void commit("pasteKeys", el.value), { keepDefault: true })}
          />
        </Row>
      </Card>
      <Card title="Hapus">
        <Row label="Hapus semua history" hint="Item yang di-pin tetap disimpan.">
          <ClearButton onClear={onClear} />
        </Row>
      </Card>
    </>
  );
}
