// The settings window's rules that need no DOM: the tabs, the default shortcuts, reading a
// shortcut from a key press, and the patch each control sends.
import type { Settings, SettingsPatch } from "../shared/types";

export const TABS = [
  { id: "shortcut", label: "Shortcut" },
  { id: "general", label: "Umum" },
  { id: "history", label: "History" },
  { id: "capture", label: "Screenshot" },
  { id: "about", label: "Tentang" },
] as const;

export type TabId = (typeof TABS)[number]["id"];

export const DEFAULT_SHORTCUTS: Settings["shortcuts"] = {
  openHistory: "Ctrl+Alt+V",
  captureRegion: "Ctrl+Alt+A",
  captureFullscreen: "Ctrl+Alt+F",
};

export type ShortcutField = keyof Settings["shortcuts"];

type KeyLike = Pick<KeyboardEvent, "code" | "ctrlKey" | "altKey" | "shiftKey" | "metaKey">;

/** The key of a shortcut, from the key's position on the keyboard (not the character it types). */
function keyFromCode(code: string): string | null {
  const letter = /^Key([A-Z])$/.exec(code);
  if (letter) return letter[1];
  const digit = /^Digit([0-9])$/.exec(code);
  if (digit) return digit[1];
  if (/^F([1-9]|1[0-9]|2[0-4])$/.test(code)) return code;
  return null;
}

/** The shortcut text of a key press ("Ctrl+Shift+F5"), or null when it cannot be one. */
export function comboFromKeyEvent(e: KeyLike): string | null {
  const key = keyFromCode(e.code);
  if (!key) return null;
  const mods = [e.ctrlKey && "Ctrl", e.altKey && "Alt", e.shiftKey && "Shift", e.metaKey && "Super"].filter(
    (m): m is string => !!m,
  );
  if (mods.length === 0) return null;
  return [...mods, key].join("+");
}

/** Key values of the modifier keys pressed alone, which recording waits past. */
export const isModifierKey = (key: string) => key === "Control" || key === "Alt" || key === "Shift" || key === "Meta";

export const shortcutPatch = (field: ShortcutField, combo: string): SettingsPatch => ({
  shortcuts: { [field]: combo },
});

export const resetShortcutsPatch = (): SettingsPatch => ({ shortcuts: { ...DEFAULT_SHORTCUTS } });

/**
 * The item limit as typed: an empty field is 0 (the core raises it to its lower bound), text
 * that is no number is null (the core refuses it). The core alone checks the range.
 */
export function maxItemsPatch(text: string, badInput = false): SettingsPatch {
  const trimmed = text.trim();
  let value: number | null;
  if (badInput) value = null;
  else if (trimmed === "") value = 0;
  else {
    const n = Number(trimmed);
    value = Number.isFinite(n) ? n : null;
  }
  return { history: { maxItems: value } };
}

/** One application name a line, each trimmed, blank lines left out. */
export const ignoredAppsPatch = (text: string): SettingsPatch => ({
  history: {
    ignoredApps: text
      .split(/\r\n|\r|\n/)
      .map((l) => l.trim())
      .filter((l) => l !== ""),
  },
});

/**
 * One program a line, written "name = chord"; each part trimmed, blank lines left out. A line without
 * "=" is sent with no chord, which the core refuses with its message.
 */
export const pasteKeysPatch = (text: string): SettingsPatch => ({
  history: {
    pasteKeys: text
      .split(/\r\n|\r|\n/)
      .map((l) => l.trim())
      .filter((l) => l !== "")
      .map((l) => {
        const at = l.lastIndexOf("=");
        return at < 0 ? { app: l, keys: "" } : { app: l.slice(0, at).trim(), keys: l.slice(at + 1).trim() };
      }),
  },
});

/** A blank folder means the default folder, sent as null. */
export const saveDirPatch = (text: string): SettingsPatch => {
  const trimmed = text.trim();
  return { capture: { saveDir: trimmed === "" ? null : trimmed } };
};

export const fileNamePatternPatch = (text: string): SettingsPatch => ({
  capture: { fileNamePattern: text.trim() },
});

/**
 * What the toast says when the data folder cannot be opened. When the program that opens folders
 * is missing (on Linux, xdg-open of the xdg-utils package), the user is told so in words, with
 * the technical text after it; any other failure is shown as the core words it.
 */
export function openFolderErrorText(text: string): string {
  const opener = /could not start (\S+?):/.exec(text)?.[1];
  if (!opener) return text;
  const what = opener === "xdg-open" ? "xdg-open (paket xdg-utils)" : opener;
  return `Folder data tidak bisa dibuka: program pembuka folder ${what} tidak dapat dijalankan. Pastikan program itu terpasang, lalu coba lagi. Detail: ${text}`;
}

/** The line under a shortcut's label that says whether it works, and why not. */
export function shortcutStateText(entry: { state: string; reason: string } | undefined): string | undefined {
  if (!entry) return undefined;
  switch (entry.state) {
    case "active":
      return "Aktif";
    case "off":
      return "Nonaktif";
    case "held":
      return `Dipakai aplikasi lain, tidak aktif: ${entry.reason}`;
    case "invalid":
      return `Kombinasi tidak dikenali, tidak aktif: ${entry.reason}`;
    default:
      return entry.reason ? `Belum didaftarkan: ${entry.reason}` : "Belum didaftarkan";
  }
}

/** Turning a shortcut off stores null; turning it on brings back the last chord or the default. */
export const shortcutSwitchPatch = (field: ShortcutField, on: boolean, last: string | null): SettingsPatch => ({
  shortcuts: { [field]: on ? (last ?? DEFAULT_SHORTCUTS[field]) : null },
});

/**
 * The size limits as the page shows them: the text limit in KB, the image limit in MB (1024 and
 * 1024 × 1024 bytes), with the ranges the core keeps them in.
 */
export const SIZE_LIMITS = {
  maxTextBytes: { unit: 1024, unitName: "KB", min: 1, max: 10240 },
  maxImageBytes: { unit: 1024 * 1024, unitName: "MB", min: 1, max: 200 },
} as const;

export type SizeLimitField = keyof typeof SIZE_LIMITS;

/** A stored limit in the field's unit, two decimals at most ("1.5" for 1536 bytes of text). */
export function sizeLimitText(field: SizeLimitField, bytes: number): string {
  return String(Math.round((bytes / SIZE_LIMITS[field].unit) * 100) / 100);
}

/** The number a size field's text stands for, in bytes: empty is 0, text that is no number is null. */
function sizeLimitBytes(field: SizeLimitField, text: string, badInput: boolean): number | null {
  const trimmed = text.trim();
  if (badInput) return null;
  if (trimmed === "") return 0;
  const n = Number(trimmed);
  return Number.isFinite(n) ? Math.round(n * SIZE_LIMITS[field].unit) : null;
}

/**
 * A size field's patch, in bytes. As with the item limit, an empty field is 0 and a value out of
 * range is sent as it is (the core keeps it in its range); text that is no number is null, which
 * the core refuses.
 */
export const sizeLimitPatch = (field: SizeLimitField, text: string, badInput = false): SettingsPatch => ({
  history: { [field]: sizeLimitBytes(field, text, badInput) },
});

/**
 * The line under a size field after it was sent: why the value shown is not the one typed (the
 * core refused it, or kept it in its range), or null when it is the one typed.
 */
export function sizeLimitNote(
  field: SizeLimitField,
  typed: string,
  badInput: boolean,
  stored: number | null,
  kept: number,
): string | null {
  const { min, max, unitName } = SIZE_LIMITS[field];
  const shown = `${sizeLimitText(field, kept)} ${unitName}`;
  if (stored === null) return `Isi angka ${min}–${max} ${unitName}; tetap ${shown}.`;
  const sent = sizeLimitBytes(field, typed, badInput);
  if (sent !== null && sent !== stored) return `Di luar ${min}–${max} ${unitName}: disimpan ${shown}.`;
  return null;
}
