import { sizeOverLimit } from "../shared/byte_size";
import type { SkippedCopy } from "../shared/types";
import { relativeTime } from "./logic";

const WHAT: Record<SkippedCopy["kind"], string> = { text: "teks", image: "gambar", files: "daftar file" };

/** The status line for a copy the core left out for its size: what, how large, the limit, and when. */
export function skippedText(s: SkippedCopy, now: number = Date.now()): string {
  const [size, limit] = sizeOverLimit(s.size, s.limit);
  const what = WHAT[s.kind] ?? "salinan";
  return (
    `Salinan terakhir tidak disimpan (${relativeTime(s.at, now)}): ${what} ${size} lebih besar dari batas ${limit}. ` +
    "Batasnya bisa diubah di Settings › History."
  );
}
