import { BROKEN_REPLY, NO_BRIDGE } from "./transport";

/** What went wrong, in the user's words, by the code of the core's error. */
const BY_CODE: Record<string, string> = {
  not_found: "Tidak ditemukan",
  clipboard_busy: "Papan klip sedang dipakai program lain",
  clipboard_write_failed: "Papan klip tidak dapat ditulis",
  capture_failed: "Tangkapan layar gagal",
  capture_no_session: "Tangkapan layar ini sudah berakhir",
  invalid_settings: "Pengaturan tidak dapat dipakai",
  shortcut_unavailable: "Pintasan tidak tersedia",
  io: "Berkas tidak dapat dibaca atau ditulis",
  db: "Riwayat tidak dapat dibaca atau ditulis",
  internal: "Terjadi kesalahan di dalam program",
};
const UNKNOWN = "Terjadi kesalahan";

/** The page's own failures, already in the user's words with their detail. */
const isOwnText = (text: string) => text === NO_BRIDGE || text.startsWith(`${BROKEN_REPLY}:`);

/**
 * The text a page shows for a failure: what went wrong in the user's language, then the technical
 * text as the core (or the browser) gave it, for whoever has to look into it.
 */
export function errorText(error: unknown): string {
  if (typeof error === "string") return isOwnText(error) ? error : `${UNKNOWN} — ${error}`;
  if (error !== null && typeof error === "object" && "message" in error) {
    const code = "code" in error ? String(error.code) : "";
    return `${BY_CODE[code] ?? UNKNOWN} — ${String(error.message)}`;
  }
  return `${UNKNOWN} — ${String(error)}`;
}
