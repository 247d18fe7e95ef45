/** The examples the page gives, in the names and paths of the platform the program runs on. */
export type Examples = { ignoredApp: string; saveDir: string };

export function examplesFor(os: string): Examples {
  return os === "linux"
    ? { ignoredApp: "keepassxc", saveDir: "~/Pictures/Vornic" }
    : { ignoredApp: "KeePass.exe", saveDir: "Pictures\\Vornic" };
}

/**
 * The list field's text with `name` as a new last line, or the text as it is when a line already
 * names it (names are matched without regard to case, as the ignore list matches them).
 */
export function withAppLine(text: string, name: string): string {
  const wanted = name.trim().toLowerCase();
  if (text.split("\n").some((line) => line.trim().toLowerCase() === wanted)) return text;
  if (text.trim() === "") return name;
  return text.endsWith("\n") ? text + name : `${text}\n${name}`;
}
