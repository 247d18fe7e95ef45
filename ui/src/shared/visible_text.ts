/**
 * Characters that change how the text around them is shown without showing themselves: the
 * bidirectional embeddings, overrides, isolates and marks (a right-to-left override makes
 * "laporan_\u202Efdp.exe" read as "laporan_exe.pdf"), the C0 and C1 control characters but for tab,
 * line feed and carriage return, and the byte order mark. Joiners stay: emoji sequences need them.
 */
const HIDDEN =
  /[\u0000-\u0008\u000B\u000C\u000E-\u001F\u007F-\u009F\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069\uFEFF]/g;

/** The code point as the user sees it in place of such a character: ⟨U+202E⟩. */
export const visibleMark = (c: string) => `⟨U+${c.codePointAt(0)!.toString(16).toUpperCase().padStart(4, "0")}⟩`;

/** The text with every hidden character written out as its mark, so that it is shown in its own order. */
export function visibleText(text: string): string {
  return text.replace(HIDDEN, visibleMark);
}
