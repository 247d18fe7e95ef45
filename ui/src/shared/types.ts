/** The error value of a failed command: normally {code, message}, sometimes a plain string. */
export type ErrorPayload = { code: string; message: string };

export type ClipKind = "text" | "image" | "files";

/** One row of history_list, as the core sends it. */
export interface ClipItem {
  id: number;
  kind: ClipKind | string;
  preview: string;
  fileCount?: number;
  width?: number;
  height?: number;
  sourceApp?: string | null;
  pinned: boolean;
  createdAt?: number;
  lastUsedAt: number;
}

export interface Settings {
  version: number;
  general: { launchAtLogin: boolean; theme: string; language: string; showNotifications: boolean };
  shortcuts: { openHistory: string | null; captureRegion: string | null; captureFullscreen: string | null };
  history: {
    enabled: boolean;
    maxItems: number;
    maxTextBytes: number;
    maxImageBytes: number;
    storeImages: boolean;
    pasteOnSelect: boolean;
    ignoredApps: string[];
  };
  capture: {
    copyToClipboard: boolean;
    addToHistory: boolean;
    saveToDisk: boolean;
    saveDir: string | null;
    fileNamePattern: string;
  };
}

type Partialish<T> = { [K in keyof T]?: T[K] extends object ? (T[K] extends unknown[] ? T[K] : Partial<T[K]>) : T[K] };
/** A settings_update patch: whole sections optional, members inside a section optional. */
export type SettingsPatch = Partialish<Settings>;

export interface FrameInfo {
  sessionId: string;
  mode: string;
  [key: string]: unknown;
}

export interface AppInfo {
  version: string;
  [key: string]: unknown;
}

export type ActivateMode = "paste" | "copy";
export type CaptureAction = "copy" | "save";
