// How commands reach the core. Inside the program the shell injects qwebchannel.js and
// publishes one object, "bridge"; browser tests install an object of the same shape as
// window.__VORNIC_MOCK__ before the page scripts run. Nothing above this file can tell them apart.

/** The bridge as QWebChannel presents it: a method with a trailing result callback and a signal. */
export interface Bridge {
  invoke(
    command: string,
    argsJson: string,
    bodyBase64: string | null,
    headersJson: string,
    done: (resultJson: string) => void,
  ): void;
  event: { connect(handler: (name: string, payloadJson: string) => void): void };
  /**
   * The window is closing: the page sends what it has not sent yet, then calls flushed(); the
   * shell tears the page down after that (or after a short while, whichever comes first).
   */
  closing?: { connect(handler: () => void): void };
  flushed?(): void;
  /** The pointer's position over the window in physical pixels, heard before the page's own event. */
  pointer?: { connect(handler: (x: number, y: number) => void): void };
}

declare global {
  interface Window {
    __VORNIC_MOCK__?: Bridge;
    QWebChannel?: new (transport: unknown, ready: (channel: { objects: Record<string, unknown> }) => void) => unknown;
    qt?: { webChannelTransport?: unknown };
  }
}

/** Rejection used when the page runs without any way to reach the core. */
export const NO_BRIDGE = "IPC tidak tersedia";
/** The start of the rejection for an answer that is not the core's reply form. */
export const BROKEN_REPLY = "jawaban IPC rusak";

export function connectBridge(w: Window = window): Promise<Bridge> {
  if (w.__VORNIC_MOCK__) return Promise.resolve(w.__VORNIC_MOCK__);
  const Channel = w.QWebChannel;
  const transport = w.qt?.webChannelTransport;
  if (!Channel || !transport) return Promise.reject(NO_BRIDGE);
  return new Promise((resolve, reject) => {
    new Channel(transport, (channel) => {
      const bridge = channel.objects.bridge as Bridge | undefined;
      if (bridge) resolve(bridge);
      else reject(NO_BRIDGE);
    });
  });
}

/** Base64 of raw bytes, in slices so that large screenshots do not overflow the argument list. */
export function toBase64(bytes: Uint8Array): string {
  let binary = "";
  const step = 0x8000;
  for (let i = 0; i < bytes.length; i += step) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + step) as unknown as number[]);
  }
  return btoa(binary);
}

/**
 * Reads the bridge's answer: {"ok": result} or {"err": value}. An answer that is not of that
 * form is a failure of the shell, reported as a plain string.
 */
export function decodeReply(resultJson: string): { ok: true; value: unknown } | { ok: false; error: unknown } {
  let reply: unknown;
  try {
    reply = JSON.parse(resultJson);
  } catch {
    return { ok: false, error: `${BROKEN_REPLY}: ${String(resultJson).slice(0, 80)}` };
  }
  if (reply !== null && typeof reply === "object") {
    if ("ok" in reply) return { ok: true, value: (reply as { ok: unknown }).ok };
    if ("err" in reply) return { ok: false, error: (reply as { err: unknown }).err };
  }
  return { ok: false, error: `${BROKEN_REPLY}: ${String(resultJson).slice(0, 80)}` };
}
