import type { Settings } from "../../shared/types";

/**
 * The texts of the fields that keep what the user typed. They are filled once when the page
 * loads and do not follow changes made elsewhere.
 */
export type FieldTexts = {
  maxItems: string;
  ignoredApps: string;
  pasteKeys: string;
  saveDir: string;
  fileNamePattern: string;
};

export const fieldTexts = (s: Settings): FieldTexts => ({
  maxItems: String(s.history.maxItems),
  ignoredApps: s.history.ignoredApps.join("\n"),
  pasteKeys: (s.history.pasteKeys ?? []).map((k) => `${k.app} = ${k.keys}`).join("\n"),
  saveDir: s.capture.saveDir ?? "",
  fileNamePattern: s.capture.fileNamePattern,
});
