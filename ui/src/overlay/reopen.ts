import { fromDocument } from "../annotate/document";
import type { FrameEdit } from "../shared/types";
import type { EditorState } from "./editor";

export const NOTICE_NEWER =
  "Anotasi gambar ini dibuat oleh versi Vornic yang lebih baru; gambarnya dibuka sebagai gambar biasa.";
export const NOTICE_UNREADABLE = "Anotasi gambar ini tidak dapat dibaca; gambarnya dibuka sebagai gambar biasa.";

/**
 * A screenshot opened again: the selection is its picture, the shapes are its own and editable, and
 * the page is in the edit phase. Returns the word to show when the picture opens plain.
 */
export function reopen(st: EditorState, edit: FrameEdit, frameScale: number): string | null {
  const p = edit.placed;
  if (edit.document) {
    const { sel, anns } = fromDocument(edit.document, p, frameScale);
    st.sel = sel;
    st.anns = anns;
  } else {
    st.sel = { x: p.x / frameScale, y: p.y / frameScale, w: p.w / frameScale, h: p.h / frameScale };
    st.anns = [];
  }
  st.redo = [];
  st.phase = "edit";
  if (edit.notice === "newer") return NOTICE_NEWER;
  if (edit.notice === "unreadable") return NOTICE_UNREADABLE;
  return null;
}
