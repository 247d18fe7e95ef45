import type { EditDocument } from "../annotate/document";

/** The error value of a failed command: normally {code, message}, sometimes a plain string. */
export type ErrorPayload = { code: string; message: string };

export type ClipKind = "text" | "image" | "files";

/** One element of history_list, member for member as the core writes it; optional members are left out when absent. */
export interface ClipItem {
  id: number;
  kind: ClipKind;
  /** First 300 characters of a text, the first file's name, or "" for an image. */
  preview: string;
  /** "files" clips only: how many paths the clip holds. */
  fileCount?: number;
  width?: number;
  height?: number;
  /** Executable name of the application the clip came from. */
  sourceApp?: string;
  pinned: boolean;
  byteSize: number;
  /** Milliseconds since the Unix epoch. */
  createdAt: number;
  /** Milliseconds since the Unix epoch. */
  lastUsedAt: number;
  /** "text" clips only: true when the copy's HTML form is kept and goes back with the text. */
  hasHtml?: boolean;
  /** A text taken for a secret: its kind ("github", "card" ...); its preview is then the masked one. */
  secretKind?: string;
  /** Images only: true while the words of the picture are still to be read. */
  recognitionWaiting?: boolean;
  /** Images only: true when words or a code were read from the picture. */
  textRead?: boolean;
  /** Images only: the first QR code or barcode read from the picture. */
  code?: string;
  /** Images found by a search through what was read from them: where, and the line or code that holds it. */
  textMatch?: { in: "text" | "code"; excerpt: string };
}

export type SecretHandling = "record" | "mask" | "skip";

/** A program the user names with its paste chord: "Ctrl+V", "Ctrl+Shift+V" or "Shift+Insert". */
export interface PasteKey {
  app: string;
  keys: string;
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
    /** Further programs (by window class) and the key chord they paste with; absent when none. */
    pasteKeys?: PasteKey[];
    /** What is done with copied secrets; absent means "mask". */
    secretHandling?: SecretHandling;
    /** Masked secrets are removed this many minutes after they are copied; 0 or absent: never. */
    secretExpiryMinutes?: number;
    /** Reading the words and codes of images; absent means on. */
    recognizeText?: boolean;
    /** The languages those words are read in; absent means ["ind", "eng"]. */
    recognitionLanguages?: string[];
  };
  capture: {
    copyToClipboard: boolean;
    addToHistory: boolean;
    saveToDisk: boolean;
    saveDir: string | null;
    fileNamePattern: string;
  };
  /** Pins on the screen; absent while restoring them after a restart is on. */
  pins?: { restore: boolean };
}

type SectionPatch<T> = { [K in keyof T]?: T[K] };
/**
 * A settings_update patch: whole sections optional, members inside a section optional. The item
 * and size limits may also be null, which is how the page sends a field that holds no number (the
 * core refuses it).
 */
export type SettingsPatch = {
  general?: SectionPatch<Settings["general"]>;
  shortcuts?: SectionPatch<Settings["shortcuts"]>;
  history?: SectionPatch<Omit<Settings["history"], "maxItems" | "maxTextBytes" | "maxImageBytes">> & {
    maxItems?: number | null;
    maxTextBytes?: number | null;
    maxImageBytes?: number | null;
  };
  capture?: SectionPatch<Settings["capture"]>;
  pins?: { restore?: boolean };
};

export type CaptureMode = "region" | "fullscreen";

/** The facts of the capture session under way. */
export interface FrameInfo {
  sessionId: string;
  mode: CaptureMode;
  width: number;
  height: number;
  scaleFactor: number;
  /** A screenshot opened again from its clip. */
  edit?: FrameEdit;
}

/** Where a reopened screenshot's picture lies in the frame (frame pixels), its document, and why it opens plain. */
export interface FrameEdit {
  clipId: number;
  placed: { x: number; y: number; w: number; h: number };
  document: EditDocument | null;
  notice: "newer" | "unreadable" | null;
}

export interface AppInfo {
  version: string;
  os: string;
  paused: boolean;
}

/** "text": an image clip's words (or its QR code's content) instead of the image, pasted like "paste". */
export type ActivateMode = "paste" | "copy" | "text";
/** "text": the words read from the region go on the clipboard instead of the picture. */
export type CaptureAction = "copy" | "save" | "pin" | "text";

/** What became of one global shortcut the last time the core registered it. */
export type ShortcutLive = "active" | "held" | "invalid" | "notTried" | "off";

/** The live state of the three shortcuts; the reason is the system's text for a refused one. */
export type ShortcutBoard = Record<
  keyof Settings["shortcuts"],
  { chord: string | null; state: ShortcutLive; reason: string }
>;

/** The last copy the core left out of the history for its size: bytes, and the time in ms since the epoch. */
export interface SkippedCopy {
  kind: ClipKind;
  size: number;
  limit: number;
  at: number;
}
