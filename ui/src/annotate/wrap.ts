// How a text annotation breaks into lines: the same greedy rule a text box with pre-wrap and
// break-anywhere follows, so that the open box and the committed record show the same lines.

/** Line height of annotation text, as a multiple of its size (the text box uses the same). */
export const TEXT_LINE_HEIGHT = 1.2;

/**
 * The lines of `text` within `width`: words are kept whole while they fit, a line break in
 * the text always breaks, spaces at the end of a line hang past the edge, and a word wider
 * than the line is broken between characters.
 */
export function wrapText(text: string, width: number, measure: (s: string) => number): string[] {
  const lines: string[] = [];
  for (const paragraph of text.split(/\r\n|\r|\n/)) {
    let line = "";
    const fits = (s: string) => measure(s.trimEnd()) <= width;
    for (const token of paragraph.match(/\s+|\S+\s*/g) ?? []) {
      if (fits(line + token)) {
        line += token;
        continue;
      }
      if (line !== "") lines.push(line);
      line = "";
      if (fits(token)) {
        line = token;
        continue;
      }
      for (const ch of Array.from(token)) {
        if (line !== "" && !fits(line + ch)) {
          lines.push(line);
          line = "";
        }
        line += ch;
      }
    }
    lines.push(line);
  }
  return lines;
}
