import type { ComponentChildren } from "preact";
import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { errorText, ipc, onSettingsChanged } from "../shared/ipc";
import type { AppInfo, Settings, SettingsPatch } from "../shared/types";
import { Switch, cx } from "../shared/controls";
import { ShortcutRecorder } from "./recorder";
import {
  TABS,
  fileNamePatternPatch,
  ignoredAppsPatch,
  maxItemsPatch,
  resetShortcutsPatch,
  saveDirPatch,
  shortcutPatch,
  type ShortcutField,
  type TabId,
} from "./logic";

const CLEAR_CONFIRM_MS = 3000;

type Loaded = { settings: Settings; info: AppInfo };

export function App() {
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [tab, setTab] = useState<TabId>("shortcut");
  const [error, setError] = useState<string | null>(null);
  // Fields that keep the user's text; filled once when the page loads.
  const [maxText, setMaxText] = useState("");
  const [ignoredText, setIgnoredText] = useState("");
  const [saveDirText, setSaveDirText] = useState("");
  const [patternText, setPatternText] = useState("");

  const settingsRef = useRef<Settings | null>(null);
  settingsRef.current = loaded?.settings ?? null;

  const setSettings = (settings: Settings) => setLoaded((l) => (l ? { ...l, settings } : l));

  useEffect(() => {
    let unsubscribe: (() => void) | null = null;
    let gone = false;
    onSettingsChanged((s) => setSettings(s)).then(
      (off) => (gone ? off() : (unsubscribe = off)),
      () => {},
    );
    Promise.all([ipc.settingsGet(), ipc.appInfo()])
      .then(([settings, info]) => {
        setMaxText(String(settings.history.maxItems));
        setIgnoredText(settings.history.ignoredApps.join("\n"));
        setSaveDirText(settings.capture.saveDir ?? "");
        setPatternText(settings.capture.fileNamePattern);
        setLoaded({ settings, info });
      })
      .catch((e) => setLoadError(errorText(e)))
      .finally(() => ipc.windowReady().catch(() => {}));
    return () => {
      gone = true;
      unsubscribe?.();
    };
  }, []);

  /** The one routine every control uses: store the patch, show the result, hand back the failure. */
  const update = useCallback(async (patch: SettingsPatch): Promise<string | null> => {
    try {
      const settings = await ipc.settingsUpdate(patch);
      setSettings(settings);
      setError(null);
      return null;
    } catch (e) {
      const text = errorText(e);
      setError(text);
      return text;
    }
  }, []);

  const toast = error !== null && (
    <div class="error toast" role="alert">
      {error}
    </div>
  );

  if (!loaded) {
    return (
      <div class="settings">
        <main class="content">
          <p class={cx("loading", loadError !== null && "failed")}>{loadError ?? "Memuat…"}</p>
        </main>
      </div>
    );
  }

  const { settings: s, info } = loaded;
  const toggle =
    <K extends "general" | "history" | "capture">(section: K, field: keyof Settings[K]) =>
    (next: boolean) =>
      update({ [section]: { [field]: next } } as SettingsPatch);

  return (
    <div class="settings">
      <nav class="sidebar">
        <div class="brand">
          <h1>Vornic</h1>
          <div class="byline">by Lanternfox</div>
        </div>
        {TABS.map((t) => (
          <button type="button" key={t.id} class={cx("tab", tab === t.id && "on")} onClick={() => setTab(t.id)}>
            {t.label}
          </button>
        ))}
        <div class="version">v{info.version}</div>
      </nav>
      <main class="content">
        {tab === "shortcut" && <ShortcutTab settings={s} update={update} />}
        {tab === "general" && (
          <>
            <Card title="Umum">
              <Row label="Jalan saat login" hint="Vornic langsung aktif di tray setelah komputer menyala.">
                <Switch
                  label="Jalan saat login"
                  checked={s.general.launchAtLogin}
                  onToggle={toggle("general", "launchAtLogin")}
                />
              </Row>
            </Card>
            <Card title="Data" hint="Semua data disimpan di komputer ini. Vornic tidak mengirim apa pun ke internet.">
              <Row label="Folder data (history, gambar)">
                <button
                  type="button"
                  class="btn small"
                  onClick={() => ipc.dataOpenFolder().catch((e) => setError(errorText(e)))}
                >
                  Buka folder
                </button>
              </Row>
            </Card>
          </>
        )}
        {tab === "history" && (
          <>
            <Card title="Clipboard history">
              <Row label="Rekam clipboard">
                <Switch label="Rekam clipboard" checked={s.history.enabled} onToggle={toggle("history", "enabled")} />
              </Row>
              <Row label="Simpan gambar" hint="Gambar yang di-copy ikut direkam (disimpan di disk).">
                <Switch
                  label="Simpan gambar"
                  checked={s.history.storeImages}
                  onToggle={toggle("history", "storeImages")}
                />
              </Row>
              <Row label="Enter langsung paste" hint="Mati: Enter hanya meng-copy item ke clipboard.">
                <Switch
                  label="Enter langsung paste"
                  checked={s.history.pasteOnSelect}
                  onToggle={toggle("history", "pasteOnSelect")}
                />
              </Row>
              <Row label="Batas jumlah item" hint="50–5000. Item yang di-pin tidak dihitung.">
                <input
                  class="input narrow"
                  type="number"
                  min={50}
                  max={5000}
                  aria-label="Batas jumlah item"
                  value={maxText}
                  onInput={(e) => setMaxText(e.currentTarget.value)}
                  onBlur={async (e) => {
                    const el = e.currentTarget;
                    const failed = await update(maxItemsPatch(el.value, el.validity.badInput));
                    if (failed !== null && settingsRef.current) {
                      const stored = String(settingsRef.current.history.maxItems);
                      setMaxText(stored);
                      el.value = stored;
                    }
                  }}
                />
              </Row>
              <Row label="Abaikan aplikasi" hint="Satu nama per baris, mis. KeePass.exe">
                <textarea
                  class="input apps"
                  spellcheck={false}
                  aria-label="Abaikan aplikasi"
                  value={ignoredText}
                  onInput={(e) => setIgnoredText(e.currentTarget.value)}
                  onBlur={(e) => void update(ignoredAppsPatch(e.currentTarget.value))}
                />
              </Row>
            </Card>
            <Card title="Hapus">
              <Row label="Hapus semua history" hint="Item yang di-pin tetap disimpan.">
                <ClearButton onClear={() => ipc.historyClear(true).catch((e) => setError(errorText(e)))} />
              </Row>
            </Card>
          </>
        )}
        {tab === "capture" && (
          <Card title="Screenshot">
            <Row label="Salin ke clipboard">
              <Switch
                label="Salin ke clipboard"
                checked={s.capture.copyToClipboard}
                onToggle={toggle("capture", "copyToClipboard")}
              />
            </Row>
            <Row label="Tambahkan ke history">
              <Switch
                label="Tambahkan ke history"
                checked={s.capture.addToHistory}
                onToggle={toggle("capture", "addToHistory")}
              />
            </Row>
            <Row label="Selalu simpan ke file" hint="Ctrl+S di layar capture menyimpan file kapan saja.">
              <Switch
                label="Selalu simpan ke file"
                checked={s.capture.saveToDisk}
                onToggle={toggle("capture", "saveToDisk")}
              />
            </Row>
            <Row label="Folder simpan" hint={"Kosong = folder Pictures\\Vornic"}>
              <input
                class="input"
                type="text"
                placeholder="(bawaan)"
                spellcheck={false}
                aria-label="Folder simpan"
                value={saveDirText}
                onInput={(e) => setSaveDirText(e.currentTarget.value)}
                onBlur={(e) => void update(saveDirPatch(e.currentTarget.value))}
              />
            </Row>
            <Row label="Pola nama file" hint="{yyyy} {MM} {dd} {HH} {mm} {ss}">
              <input
                class="input"
                type="text"
                spellcheck={false}
                aria-label="Pola nama file"
                value={patternText}
                onInput={(e) => setPatternText(e.currentTarget.value)}
                onBlur={(e) => void update(fileNamePatternPatch(e.currentTarget.value))}
              />
            </Row>
          </Card>
        )}
        {tab === "about" && <About version={info.version} />}
      </main>
      {toast}
    </div>
  );
}

const SHORTCUT_ROWS: [ShortcutField, string][] = [
  ["openHistory", "Buka clipboard history"],
  ["captureRegion", "Screenshot area"],
  ["captureFullscreen", "Screenshot fullscreen"],
];

function ShortcutTab({
  settings,
  update,
}: {
  settings: Settings;
  update: (p: SettingsPatch) => Promise<string | null>;
}) {
  return (
    <Card
      title="Shortcut global"
      hint="Klik kotak, lalu tekan kombinasi baru. Kalau bentrok dengan aplikasi lain, shortcut lama tetap dipakai."
    >
      {SHORTCUT_ROWS.map(([field, label]) => (
        <Row key={field} label={label}>
          <ShortcutRecorder
            label={label}
            value={settings.shortcuts[field]}
            onRecord={(combo) => update(shortcutPatch(field, combo))}
          />
        </Row>
      ))}
      <Row label="Kembalikan ke bawaan">
        <button type="button" class="btn small" onClick={() => void update(resetShortcutsPatch())}>
          Reset
        </button>
      </Row>
    </Card>
  );
}

function ClearButton({ onClear }: { onClear: () => void }) {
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

function About({ version }: { version: string }) {
  return (
    <section class="card about">
      <div class="wordmark">Lanternfox</div>
      <div class="tagline">Alat kecil, dibuat dengan teliti.</div>
      <p class="about-text">
        Lanternfox adalah studio kecil yang membuat alat desktop yang cepat, rapi, dan menghormati pemakainya. Vornic
        menyimpan riwayat clipboard dan screenshot-mu supaya apa yang pernah kamu copy selalu bisa ditemukan lagi.
      </p>
      <p class="about-muted">Nggak ada akun, nggak ada internet. Semua tetap di komputermu.</p>
      <div class="about-meta">lanternfox.dev · v{version}</div>
    </section>
  );
}

function Card({ title, hint, children }: { title: string; hint?: string; children: ComponentChildren }) {
  return (
    <section class="card">
      <h2 class="card-title">{title}</h2>
      {hint && <p class="card-hint">{hint}</p>}
      {children}
    </section>
  );
}

function Row({ label, hint, children }: { label: string; hint?: string; children: ComponentChildren }) {
  return (
    <div class="row">
      <div class="row-label">
        <div>{label}</div>
        {hint && <div class="row-hint">{hint}</div>}
      </div>
      <div class="row-control">{children}</div>
    </div>
  );
}
