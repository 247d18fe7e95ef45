import { beforeAll, describe, expect, it } from "vitest";
import type { ClipItem, Settings } from "../../src/shared/types";

// The client runs against a bridge of the same shape as the shell's, which records
// what crosses the wire and answers with scripted JSON.
type Sent = { command: string; args: unknown; body: string | null; headers: unknown };
const sent: Sent[] = [];
let reply: (command: string) => string = () => JSON.stringify({ ok: null });
let emit: (name: string, payloadJson: string) => void = () => {};

beforeAll(() => {
  (globalThis as { window?: unknown }).window = {
    __VORNIC_MOCK__: {
      invoke(command: string, argsJson: string, body: string | null, headersJson: string, done: (r: string) => void) {
        sent.push({ command, args: JSON.parse(argsJson), body, headers: JSON.parse(headersJson) });
        queueMicrotask(() => done(reply(command)));
      },
      event: { connect: (fn: typeof emit) => (emit = fn) },
    },
  };
});

const load = () => import("../../src/shared/ipc");
const last = () => sent[sent.length - 1];

describe("ipc client", () => {
  it("sends every operation with exactly its documented arguments", async () => {
    const { ipc } = await load();
    const table: [() => Promise<unknown>, string, unknown][] = [
      [() => ipc.windowReady(), "window_ready", {}],
      [() => ipc.popupClose(), "popup_close", {}],
      [() => ipc.historyList(""), "history_list", { query: null, offset: 0, limit: 200 }],
      [() => ipc.historyList("abc"), "history_list", { query: "abc", offset: 0, limit: 200 }],
      [() => ipc.historyList(" ", 5, 10), "history_list", { query: " ", offset: 5, limit: 10 }],
      [() => ipc.historyActivate(7, "copy"), "history_activate", { id: 7, mode: "copy" }],
      [() => ipc.historySetPinned(7, true), "history_set_pinned", { id: 7, pinned: true }],
      [() => ipc.historyDelete(9), "history_delete", { id: 9 }],
      [() => ipc.historyClear(true), "history_clear", { keepPinned: true }],
      [() => ipc.captureFrameInfo(), "capture_frame_info", {}],
      [() => ipc.captureCancel(), "capture_cancel", {}],
      [() => ipc.settingsGet(), "settings_get", {}],
      [
        () => ipc.settingsUpdate({ history: { maxItems: 0 } }),
        "settings_update",
        { patch: { history: { maxItems: 0 } } },
      ],
      [() => ipc.dataOpenFolder(), "data_open_folder", {}],
      [() => ipc.appInfo(), "app_info", {}],
    ];
    for (const [call, command, args] of table) {
      await call();
      expect(last(), command).toMatchObject({ command, args, body: null, headers: {} });
    }
  });

  it("sends a capture as raw bytes with the session and the action as headers", async () => {
    const { ipc } = await load();
    const bytes = new Uint8Array(70000).map((_, i) => (i * 7) & 0xff);
    await ipc.captureCommit(bytes, "s-1", "save");
    expect(last().command).toBe("capture_commit");
    expect(last().args).toEqual({});
    expect(last().headers).toEqual({ "x-session-id": "s-1", "x-action": "save" });
    expect(Buffer.from(last().body!, "base64").equals(Buffer.from(bytes))).toBe(true);
    await ipc.captureCommit(bytes.buffer, "s-2", "copy");
    expect(Buffer.from(last().body!, "base64").length).toBe(70000);
  });

  it("resolves results and rejects with the core's error value as sent", async () => {
    const { ipc } = await load();
    reply = () => JSON.stringify({ ok: { version: "1.2.3" } });
    await expect(ipc.appInfo()).resolves.toEqual({ version: "1.2.3" });
    const payload = { code: "db", message: "database error: locked" };
    reply = () => JSON.stringify({ err: payload });
    await expect(ipc.appInfo()).rejects.toEqual(payload);
    reply = () => JSON.stringify({ err: "unknown command" });
    await expect(ipc.appInfo()).rejects.toBe("unknown command");
    reply = () => "not json";
    await expect(ipc.appInfo()).rejects.toMatch(/rusak/);
    reply = () => JSON.stringify({ ok: null });
  });

  it("delivers events to subscribers until they unsubscribe", async () => {
    const { onHistoryChanged, onSettingsChanged } = await load();
    const history: number[] = [];
    const settings: unknown[] = [];
    const offA = await onHistoryChanged(() => history.push(1));
    const offB = await onHistoryChanged(() => history.push(2));
    const offS = await onSettingsChanged((s) => settings.push(s));
    emit("history:changed", JSON.stringify({ reason: "clear" }));
    emit("settings:changed", JSON.stringify({ version: 1 }));
    emit("other:changed", "{}");
    offA();
    emit("history:changed", "null");
    offB();
    offS();
    emit("history:changed", "{}");
    emit("settings:changed", "{}");
    expect(history).toEqual([1, 2, 2]);
    expect(settings).toEqual([{ version: 1 }]);
  });
});

describe("command map", () => {
  it("holds every command to its arguments and result type", async () => {
    const { invoke } = await load();
    // Checked by the type check: a wrong name, a missing argument or a wrong result type does not compile.
    const typed = async () => {
      // @ts-expect-error no such command
      await invoke("history_get", {});
      // @ts-expect-error the id is missing
      await invoke("history_delete", {});
      // @ts-expect-error a raw body only goes with capture_commit
      await invoke("history_clear", { keepPinned: true }, { body: new Uint8Array(), headers: {} });
      // @ts-expect-error history_list answers clip items, not settings
      const wrong: Settings = await invoke("history_list", { query: null, offset: 0, limit: 1 });
      const items: ClipItem[] = await invoke("history_list", { query: null, offset: 0, limit: 1 });
      return [wrong, items];
    };
    expect(typed).toBeTypeOf("function");
  });
});

describe("errorText", () => {
  it.each([
    // What went wrong in the user's words first, then the technical text as it came.
    [{ code: "not_found", message: "clip not found" }, "Tidak ditemukan — clip not found"],
    [
      { code: "db", message: "database error: locked" },
      "Riwayat tidak dapat dibaca atau ditulis — database error: locked",
    ],
    [
      { code: "io", message: "io error: No space left on device (/x)" },
      "Berkas tidak dapat dibaca atau ditulis — io error: No space left on device (/x)",
    ],
    ["unknown command: app_info", "Terjadi kesalahan — unknown command: app_info"],
    [{ message: 42 }, "Terjadi kesalahan — 42"],
    [{ code: "x" }, "Terjadi kesalahan — [object Object]"],
    [null, "Terjadi kesalahan — null"],
    [undefined, "Terjadi kesalahan — undefined"],
    [new Error("boom"), "Terjadi kesalahan — boom"],
    // The page's own texts are in the user's words already.
    ["IPC tidak tersedia", "IPC tidak tersedia"],
    ["jawaban IPC rusak: not json", "jawaban IPC rusak: not json"],
  ])("%j → %s", async (value, text) => {
    const { errorText } = await load();
    expect(errorText(value)).toBe(text);
  });
});

describe("resource addresses", () => {
  it("encodes the whole path as one segment", async () => {
    const { thumbUrl, frameUrl, framePixelsUrl } = await load();
    expect(thumbUrl(42)).toBe("vornic://localhost/thumb%2F42");
    expect(frameUrl("6f1c-9a")).toBe("vornic://localhost/frame%2F6f1c-9a");
    expect(frameUrl("a b/c?")).toBe("vornic://localhost/frame%2Fa%20b%2Fc%3F");
    expect(framePixelsUrl("a b/c?")).toBe("vornic://localhost/pixels%2Fa%20b%2Fc%3F");
  });
});
