import { afterEach, describe, expect, it, vi } from "vitest";

// Inside the program the bridge comes from QWebChannel, which announces its objects
// asynchronously; calls made before that must wait for it rather than fail.
type Invoke = (c: string, a: string, b: string | null, h: string, done: (r: string) => void) => void;

function installChannel(invoke: Invoke) {
  let signal: ((name: string, payload: string) => void) | null = null;
  let announce: () => void = () => {};
  const transport = { marker: true };
  const seenTransport: unknown[] = [];
  (globalThis as { window?: unknown }).window = {
    qt: { webChannelTransport: transport },
    QWebChannel: class {
      constructor(t: unknown, ready: (ch: { objects: Record<string, unknown> }) => void) {
        seenTransport.push(t);
        announce = () =>
          ready({ objects: { bridge: { invoke, event: { connect: (fn: typeof signal) => (signal = fn) } } } });
      }
    },
  };
  return { announce: () => announce(), emit: (n: string, p: string) => signal?.(n, p), seenTransport, transport };
}

afterEach(() => {
  vi.resetModules();
  delete (globalThis as { window?: unknown }).window;
});

describe("WebChannel transport", () => {
  it("queues calls until the channel is up, then answers them over the bridge", async () => {
    const calls: string[] = [];
    const ch = installChannel((command, args, _b, _h, done) => {
      calls.push(`${command} ${args}`);
      done(JSON.stringify({ ok: command === "app_info" ? { version: "2.0.0" } : null }));
    });
    const { ipc, onHistoryChanged } = await import("../../src/shared/ipc");
    const info = ipc.appInfo();
    const ready = ipc.windowReady();
    const seen: number[] = [];
    const subscribed = onHistoryChanged(() => seen.push(1));
    await Promise.resolve();
    expect(calls).toEqual([]);
    ch.announce();
    await expect(info).resolves.toEqual({ version: "2.0.0" });
    await expect(ready).resolves.toBeNull();
    expect(calls).toEqual(["app_info {}", "window_ready {}"]);
    expect(ch.seenTransport).toEqual([ch.transport]);
    await subscribed;
    ch.emit("history:changed", "{}");
    expect(seen).toEqual([1]);
  });

  it("rejects with a plain string when the page has no way to reach the core", async () => {
    (globalThis as { window?: unknown }).window = {};
    const { ipc, errorText } = await import("../../src/shared/ipc");
    const err = await ipc.settingsGet().catch((e: unknown) => e);
    expect(typeof err).toBe("string");
    expect(errorText(err)).toBe("IPC tidak tersedia");
  });
});
