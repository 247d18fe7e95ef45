import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { errorText, ipc, onSettingsChanged, onWindowClosing } from "../shared/ipc";
import type { AppInfo, Settings, SettingsPatch } from "../shared/types";
import { ErrorToast } from "../shared/controls";
import { openFolderErrorText, type TabId } from "./logic";
import { TabList, panelId, tabId } from "./tab_list";
import { AboutTab } from "./tabs/about_tab";
import { CaptureTab } from "./tabs/capture_tab";
import { fieldPatch, fieldTexts, unsentFields, type FieldTexts, type TextField } from "./tabs/fields";
import { GeneralTab } from "./tabs/general_tab";
import { HistoryTab } from "./tabs/history_tab";
import { ShortcutTab } from "./tabs/shortcut_tab";
import type { Fields, Outcome } from "./update";

type Loaded = { settings: Settings; info: AppInfo };

/** A missing folder opener is told in words; any other failure as every banner tells it. */
function openFolderError(e: unknown): string {
  const technical = e !== null && typeof e === "object" && "message" in e ? String(e.message) : String(e);
  const told = openFolderErrorText(technical);
  return told === technical ? errorText(e) : told;
}

export function App() {
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [tab, setTab] = useState<TabId>("shortcut");
  const [error, setError] = useState<string | null>(null);
  const [texts, setTexts] = useState<FieldTexts>({
    maxItems: "",
    maxTextBytes: "",
    maxImageBytes: "",
    ignoredApps: "",
    pasteKeys: "",
    saveDir: "",
    fileNamePattern: "",
  });
  // Kept beside the state, so that a window closing right after a keystroke sends that text too.
  const typed = useRef(texts);
  // What each field sent last (or was filled with), and the number field's text that is no number.
  const sent = useRef(texts);
  const badInput = useRef(new Set<TextField>());
  const setText = useCallback<Fields["setText"]>((field, text, { bad = false, isSent = false } = {}) => {
    typed.current = { ...typed.current, [field]: text };
    if (isSent) sent.current = { ...sent.current, [field]: text };
    if (bad) badInput.current.add(field);
    else badInput.current.delete(field);
    setTexts(typed.current);
  }, []);
  // Updates under way, which a closing window waits for.
  const inFlight = useRef(new Set<Promise<Outcome>>());
  const setSettings = (settings: Settings) => setLoaded((l) => (l ? { ...l, settings } : l));

  // The first load, and again when the user retries after it failed.
  const load = useCallback(async () => {
    setLoadError(null);
    try {
      const [settings, info] = await Promise.all([ipc.settingsGet(), ipc.appInfo()]);
      typed.current = sent.current = fieldTexts(settings);
      setTexts(typed.current);
      setLoaded({ settings, info });
    } catch (e) {
      setLoadError(errorText(e));
    }
  }, []);

  const ready = useRef(false);
  useEffect(() => {
    let unsubscribe: (() => void) | null = null;
    let gone = false;
    onSettingsChanged((s) => setSettings(s)).then(
      (off) => (gone ? off() : (unsubscribe = off)),
      () => {},
    );
    void load().then(() => {
      if (ready.current) return;
      ready.current = true;
      ipc.windowReady().catch(() => {});
    });
    return () => {
      gone = true;
      unsubscribe?.();
    };
  }, []);

  /** The one routine every control uses: store the patch, show the result, hand back the outcome. */
  const update = useCallback((patch: SettingsPatch): Promise<Outcome> => {
    const run = (async (): Promise<Outcome> => {
      try {
        const settings = await ipc.settingsUpdate(patch);
        setSettings(settings);
        setError(null);
        return { settings, error: null };
      } catch (e) {
        const text = errorText(e);
        setError(text);
        return { settings: null, error: text };
      }
    })();
    inFlight.current.add(run);
    void run.finally(() => inFlight.current.delete(run));
    return run;
  }, []);

  /** A text field sends its text: when it loses the focus, on Enter, and when the window closes. */
  const commit = useCallback<Fields["commit"]>(
    (field, text, bad = false) => {
      sent.current = { ...sent.current, [field]: text };
      return update(fieldPatch(field, text, bad));
    },
    [update],
  );

  // Closing the window loses no typing: what no field has sent yet goes now, and the window waits
  // for the core's answers.
  useEffect(() => {
    let off: (() => void) | null = null;
    let gone = false;
    onWindowClosing(async () => {
      for (const f of unsentFields(typed.current, sent.current, badInput.current)) void commit(f, typed.current[f]);
      await Promise.allSettled([...inFlight.current]);
    }).then(
      (unsubscribe) => (gone ? unsubscribe() : (off = unsubscribe)),
      () => {},
    );
    return () => {
      gone = true;
      off?.();
    };
  }, []);

  const fail = (e: unknown) => setError(errorText(e));

  // An error belongs to the tab where it happened: it does not follow the user to another one.
  const openTab = (id: TabId) => {
    if (id !== tab) setError(null);
    setTab(id);
  };

  if (!loaded) {
    return (
      <div class="settings">
        <main class="content">
          {loadError === null ? (
            <p class="loading">Memuat…</p>
          ) : (
            <div class="load-failed" role="alert">
              <p class="error">{loadError}</p>
              <button type="button" class="btn small" onClick={() => void load()}>
                Coba lagi
              </button>
            </div>
          )}
        </main>
      </div>
    );
  }

  const { settings: s, info } = loaded;
  return (
    <div class="settings">
      <nav class="sidebar">
        <div class="brand">
          <h1>Vornic</h1>
          <div class="byline">by Lanternfox</div>
        </div>
        <TabList current={tab} onOpen={openTab} />
        <div class="version">v{info.version}</div>
      </nav>
      <div class="content" id={panelId} role="tabpanel" aria-labelledby={tabId(tab)}>
        {tab === "shortcut" && <ShortcutTab settings={s} update={update} />}
        {tab === "general" && (
          <GeneralTab
            settings={s}
            update={update}
            onOpenFolder={() => ipc.dataOpenFolder().catch((e) => setError(openFolderError(e)))}
          />
        )}
        {tab === "history" && (
          <HistoryTab
            settings={s}
            update={update}
            fields={{ texts, setText, commit }}
            os={info.os}
            onClear={() => ipc.historyClear(true).catch(fail)}
          />
        )}
        {tab === "capture" && (
          <CaptureTab
            settings={s}
            update={update}
            fields={{ texts, setText, commit }}
            os={info.os}
            onError={(text) => setError(text)}
          />
        )}
        {tab === "about" && <AboutTab version={info.version} />}
      </div>
      {error !== null && <ErrorToast class="toast" text={error} onDismiss={() => setError(null)} />}
    </div>
  );
}
