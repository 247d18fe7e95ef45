import { connectBridge, decodeReply, toBase64, type Bridge } from "./transport";
import type { ActivateMode, AppInfo, CaptureAction, ClipItem, FrameInfo, Settings, SettingsPatch } from "./types";

export type * from "./types";

let bridge: Promise<Bridge> | null = null;
const handlers = new Map<string, Set<(payload: unknown) => void>>();

function getBridge(): Promise<Bridge> {
  if (!bridge) {
    bridge = connectBridge();
    bridge.then(
      (b) =>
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
        }),
      () => {},
    );
  }
  return bridge;
}

/** Sends one command. Resolves with the core's result, rejects with its error value as sent. */
export async function invoke<T>(
  command: string,
  args: Record<string, unknown> = {},
  body: Uint8Array | null = null,
  headers: Record<string, string> = {},
): Promise<T> {
  const b = await getBridge();
  const json = await new Promise<string>((resolve) =>
    b.invoke(command, JSON.stringify(args), body ? toBase64(body) : null, JSON.stringify(headers), resolve),
  );
  const reply = decodeReply(json);
  if (!reply.ok) throw reply.error;
  return reply.value as T;
}

async function subscribe(name: string, handler: (payload: unknown) => void): Promise<() => void> {
  await getBridge();
  let set = handlers.get(name);
  if (!set) handlers.set(name, (set = new Set()));
  // Wrapped so that subscribing the same function twice gives two independent subscriptions.
  const entry = (payload: unknown) => handler(payload);
  set.add(entry);
  return () => {
    set.delete(entry);
  };
}

/** The one client the pages use; each operation is one core command. */
export const ipc = {
  windowReady: () => invoke<void>("window_ready"),
  popupClose: () => invoke<void>("popup_close"),
  historyList: (query: string, offset = 0, limit = 200) =>
    invoke<ClipItem[]>("history_list", { query: query === "" ? null : query, offset, limit }),
  historyActivate: (id: number, mode: ActivateMode) => invoke<void>("history_activate", { id, mode }),
  historySetPinned: (id: number, pinned: boolean) => invoke<void>("history_set_pinned", { id, pinned }),
  historyDelete: (id: number) => invoke<void>("history_delete", { id }),
  historyClear: (keepPinned: boolean) => invoke<void>("history_clear", { keepPinned }),
  captureFrameInfo: () => invoke<FrameInfo>("capture_frame_info"),
  captureCancel: () => invoke<void>("capture_cancel"),
  /** Sends the PNG file itself as the body; the session and the action travel as headers. */
  captureCommit: (bytes: Uint8Array | ArrayBuffer, sessionId: string, action: CaptureAction) =>
    invoke<void>("capture_commit", {}, bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes), {
      "x-session-id": sessionId,
      "x-action": action,
    }),
  settingsGet: () => invoke<Settings>("settings_get"),
  settingsUpdate: (patch: SettingsPatch) => invoke<Settings>("settings_update", { patch }),
  dataOpenFolder: () => invoke<void>("data_open_folder"),
  appInfo: () => invoke<AppInfo>("app_info"),
};

/** Calls handler on every "history:changed"; the payload is of no interest to the pages. */
export function onHistoryChanged(handler: () => void): Promise<() => void> {
  return subscribe("history:changed", () => handler());
}

/** Calls handler with the complete settings document carried by every "settings:changed". */
export function onSettingsChanged(handler: (settings: Settings) => void): Promise<() => void> {
  return subscribe("settings:changed", (payload) => handler(payload as Settings));
}

/** The text a page shows for a failure: the message of an error object, else the value itself. */
export function errorText(error: unknown): string {
  if (error !== null && typeof error === "object" && "message" in error) {
    return String((error as { message: unknown }).message);
  }
  return String(error);
}

// The shell turns a resource path into an address on the vornic scheme with the whole path
// as one percent-encoded segment; the resource handler decodes it before splitting kind and key.
function resourceUrl(path: string): string {
  return `vornic://localhost/${encodeURIComponent(path)}`;
}

export const thumbUrl = (id: number | string) => resourceUrl(`thumb/${id}`);
export const frameUrl = (sessionId: string) => resourceUrl(`frame/${sessionId}`);
