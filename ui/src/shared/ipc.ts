import { connectBridge, decodeReply, toBase64, type Bridge } from "./transport";
import type {
  ActivateMode,
  AppInfo,
  CaptureAction,
  ClipItem,
  FrameInfo,
  Settings,
  SettingsPatch,
  ShortcutBoard,
  SkippedCopy,
} from "./types";

export type * from "./types";

type NoArgs = Record<string, never>;

/** Every command the pages send: its arguments, and the result the core answers with. */
export interface Commands {
  window_ready: { args: NoArgs; result: null };
  popup_close: { args: NoArgs; result: null };
  history_list: { args: { query: string | null; offset: number; limit: number }; result: ClipItem[] };
  history_sources: { args: NoArgs; result: string[] };
  history_get_text: { args: { id: number }; result: string };
  history_activate: { args: { id: number; mode: ActivateMode }; result: null };
  history_set_pinned: { args: { id: number; pinned: boolean }; result: null };
  history_delete: { args: { id: number }; result: null };
  history_clear: { args: { keepPinned: boolean }; result: null };
  /** The last copy left out for its size, once; null when there is none the user has not been told of. */
  history_skipped: { args: NoArgs; result: SkippedCopy | null };
  history_edit: { args: { id: number }; result: null };
  history_pin: { args: { id: number }; result: null };
  capture_frame_info: { args: NoArgs; result: FrameInfo };
  capture_cancel: { args: NoArgs; result: null };
  /** Whether this opening of the overlay shows the key panel; the core counts the openings that do. */
  overlay_key_panel: { args: NoArgs; result: boolean };
  /**
   * The PNG file travels as the raw body, the session and the action as headers; the annotations'
   * document, when sent, follows the PNG in the body, its length in bytes in x-edit-length.
   */
  capture_commit: {
    args: NoArgs;
    headers: { "x-session-id": string; "x-action": CaptureAction; "x-edit-length"?: string };
    result: null;
  };
  settings_get: { args: NoArgs; result: Settings };
  settings_update: { args: { patch: SettingsPatch }; result: Settings };
  data_open_folder: { args: NoArgs; result: null };
  /** The system's folder chooser over the settings window: the chosen folder, or null when cancelled. */
  settings_pick_folder: { args: NoArgs; result: string | null };
  app_info: { args: NoArgs; result: AppInfo };
  shortcuts_state: { args: NoArgs; result: ShortcutBoard };
  shortcuts_retry: { args: NoArgs; result: ShortcutBoard };
}

export type Command = keyof Commands;
export type Args<C extends Command> = Commands[C]["args"];
export type Result<C extends Command> = Commands[C]["result"];
/** The raw body and headers of a command that sends bytes instead of arguments. */
type Raw<C extends Command> = Commands[C] extends { headers: infer H } ? { body: Uint8Array; headers: H } : never;

/** The events the pages listen to, with the payload each one carries. */
export interface Events {
  "history:changed": unknown;
  "settings:changed": Settings;
}

let bridge: Promise<Bridge> | null = null;
const handlers = new Map<string, Set<(payload: unknown) => void>>();
const closingHandlers = new Set<() => unknown>();
const pointerHandlers = new Set<(x: number, y: number) => void>();

/** Runs every closing handler to its end (failures included), then tells the shell it may go on. */
async function windowClosing(b: Bridge): Promise<void> {
  await Promise.allSettled([...closingHandlers].map(async (h) => h()));
  b.flushed?.();
}

function getBridge(): Promise<Bridge> {
  if (!bridge) {
    bridge = connectBridge();
    bridge.then(
      (b) => {
        b.event.connect((name, payloadJson) => {
          const set = handlers.get(name);
          if (!set || set.size === 0) return;
          let payload: unknown = null;
          try {
            payload = payloadJson ? JSON.parse(payloadJson) : null;
          } catch {
            payload = null;
          }
          for (const h of [...set]) h(payload);
        });
        b.closing?.connect(() => void windowClosing(b));
        b.pointer?.connect((x, y) => {
          for (const h of pointerHandlers) h(x, y);
        });
      },
      () => {},
    );
  }
  return bridge;
}

/**
 * Sends one command. Resolves with the core's result, rejects with its error value as sent.
 * The answer is the core's JSON, taken to be of the command's result type: the core is the one
 * that checks what crosses the wire.
 */
export async function invoke<C extends Command>(command: C, args: Args<C>, raw?: Raw<C>): Promise<Result<C>> {
  const b = await getBridge();
  const body = raw ? toBase64(raw.body) : null;
  const headers = JSON.stringify(raw ? raw.headers : {});
  const json = await new Promise<string>((resolve) => b.invoke(command, JSON.stringify(args), body, headers, resolve));
  const reply = decodeReply(json);
  if (!reply.ok) throw reply.error;
  return reply.value as Result<C>;
}

async function subscribe<E extends keyof Events>(name: E, handler: (payload: Events[E]) => void): Promise<() => void> {
  await getBridge();
  let set = handlers.get(name);
  if (!set) handlers.set(name, (set = new Set()));
  // Wrapped so that subscribing the same function twice gives two independent subscriptions.
  const entry = (payload: unknown) => handler(payload as Events[E]);
  set.add(entry);
  return () => {
    set.delete(entry);
  };
}

const none: NoArgs = {};

/** The one client the pages use; each operation is one core command. */
export const ipc = {
  windowReady: () => invoke("window_ready", none),
  popupClose: () => invoke("popup_close", none),
  historyList: (query: string, offset = 0, limit = 200) =>
    invoke("history_list", { query: query === "" ? null : query, offset, limit }),
  historySources: () => invoke("history_sources", none),
  historyGetText: (id: number) => invoke("history_get_text", { id }),
  historyActivate: (id: number, mode: ActivateMode) => invoke("history_activate", { id, mode }),
  historySetPinned: (id: number, pinned: boolean) => invoke("history_set_pinned", { id, pinned }),
  historyDelete: (id: number) => invoke("history_delete", { id }),
  historyClear: (keepPinned: boolean) => invoke("history_clear", { keepPinned }),
  historySkipped: () => invoke("history_skipped", none),
  historyEdit: (id: number) => invoke("history_edit", { id }),
  historyPin: (id: number) => invoke("history_pin", { id }),
  captureFrameInfo: () => invoke("capture_frame_info", none),
  captureCancel: () => invoke("capture_cancel", none),
  overlayKeyPanel: () => invoke("overlay_key_panel", none),
  /**
   * Sends the PNG file itself as the body; the session and the action travel as headers. The
   * annotations' document, when given, is sent after the PNG.
   */
  captureCommit: (bytes: Uint8Array | ArrayBuffer, sessionId: string, action: CaptureAction, document?: unknown) => {
    const png = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    if (document === undefined)
      return invoke("capture_commit", none, { body: png, headers: { "x-session-id": sessionId, "x-action": action } });
    const doc = new TextEncoder().encode(JSON.stringify(document));
    const body = new Uint8Array(png.length + doc.length);
    body.set(png);
    body.set(doc, png.length);
    return invoke("capture_commit", none, {
      body,
      headers: { "x-session-id": sessionId, "x-action": action, "x-edit-length": String(doc.length) },
    });
  },
  settingsGet: () => invoke("settings_get", none),
  settingsUpdate: (patch: SettingsPatch) => invoke("settings_update", { patch }),
  dataOpenFolder: () => invoke("data_open_folder", none),
  settingsPickFolder: () => invoke("settings_pick_folder", none),
  appInfo: () => invoke("app_info", none),
  shortcutsState: () => invoke("shortcuts_state", none),
  shortcutsRetry: () => invoke("shortcuts_retry", none),
};

/** Calls handler on every "history:changed"; the payload is of no interest to the pages. */
export function onHistoryChanged(handler: () => void): Promise<() => void> {
  return subscribe("history:changed", () => handler());
}

/** Calls handler with the complete settings document carried by every "settings:changed". */
export function onSettingsChanged(handler: (settings: Settings) => void): Promise<() => void> {
  return subscribe("settings:changed", handler);
}

export { errorText } from "./error_text";

/**
 * Calls handler when the page's window is closing; the page is torn down once every such handler
 * has settled (or after a short while). A handler sends what the page has not sent yet and
 * resolves when the core has answered it.
 */
export function onWindowClosing(handler: () => unknown): Promise<() => void> {
  return getBridge().then(() => {
    closingHandlers.add(handler);
    return () => {
      closingHandlers.delete(handler);
    };
  });
}

/**
 * Calls handler with each position of the pointer over the window, in physical pixels (the
 * overlay's). Resolves with the unsubscribe function, or null when the shell tells no positions.
 */
export function onPhysicalPointer(handler: (x: number, y: number) => void): Promise<(() => void) | null> {
  return getBridge().then((b) => {
    if (!b.pointer) return null;
    const entry = (x: number, y: number) => handler(x, y);
    pointerHandlers.add(entry);
    return () => {
      pointerHandlers.delete(entry);
    };
  });
}

// The shell turns a resource path into an address on the vornic scheme with the whole path
// as one percent-encoded segment; the resource handler decodes it before splitting kind and key.
function resourceUrl(path: string): string {
  return `vornic://localhost/${encodeURIComponent(path)}`;
}

export const thumbUrl = (id: number) => resourceUrl(`thumb/${id}`);
export const frameUrl = (sessionId: string) => resourceUrl(`frame/${sessionId}`);
/** The same frame as raw pixels: width × height × RGBA, top row first. */
export const framePixelsUrl = (sessionId: string) => resourceUrl(`pixels/${sessionId}`);
