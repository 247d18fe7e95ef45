/** Bytes as a user reads them: "512 B", "1,5 KB", "50 MB" (binary units, one decimal at most, comma). */
export function byteSizeText(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  const [value, unit] = bytes < 1024 * 1024 ? [bytes / 1024, "KB"] : [bytes / (1024 * 1024), "MB"];
  const rounded = Math.round(value * 10) / 10;
  return `${String(rounded).replace(".", ",")} ${unit}`;
}

/**
 * A size beside the limit it broke, both in the same words; when rounding would make them read the
 * same ("1 KB" over "1 KB"), both are told in bytes.
 */
export function sizeOverLimit(size: number, limit: number): [size: string, limit: string] {
  const pair: [string, string] = [byteSizeText(size), byteSizeText(limit)];
  if (pair[0] !== pair[1]) return pair;
  const exact = (n: number) => `${n.toLocaleString("id-ID")} byte`;
  return [exact(size), exact(limit)];
}
