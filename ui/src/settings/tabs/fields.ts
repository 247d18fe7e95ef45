import type { Settings, SettingsPatch } from "../../shared/types";
import {
  fileNamePatternPatch,
  ignoredAppsPatch,
  maxItemsPatch,
  pasteKeysPatch,
  saveDirPatch,
  sizeLimitPatch,
  sizeLimitText,
} from "../logic";

/**
 * The texts of the fields that keep what the user typed. They are filled once when the page
 * loads and do not follow changes made elsewhere.
 */
export type FieldTexts = {
  maxItems: string;
  maxTextBytes: string;
  maxImageBytes: string;
  ignoredApps: string;
  pasteKeys: string;
  saveDir: string;
  fileNamePattern: string;
};

export type TextField = keyof FieldTexts;

export const fieldTexts = (s: Settings): FieldTexts => ({
  maxItems: String(s.history.maxItems),
  maxTextBytes: sizeLimitText("maxTextBytes", s.history.maxTextBytes),
  maxImageBytes: sizeLimitText("maxImageBytes", s.history.maxImageBytes),
  ignoredApps: s.history.ignoredApps.join("\n"),
  pasteKeys: (s.history.pasteKeys ?? []).map((k) => `${k.app} = ${k.keys}`).join("\n"),
  saveDir: s.capture.saveDir ?? "",
  fileNamePattern: s.capture.fileNamePattern,
});

/** The patch a text field sends for its text; badInput: the number field holds text that is no number. */
export function fieldPatch(field: TextField, text: string, badInput = false): SettingsPatch {
  switch (field) {
    case "maxItems":
      return maxItemsPatch(text, badInput);
    case "maxTextBytes":
    case "maxImageBytes":
      return sizeLimitPatch(field, text, badInput);
    case "ignoredApps":
      return ignoredAppsPatch(text);
    case "pasteKeys":
      return pasteKeysPatch(text);
    case "saveDir":
      return saveDirPatch(text);
    case "fileNamePattern":
      return fileNamePatternPatch(text);
  }
}

/**
 * The fields whose text has not been sent since it was typed: what the page still has to send
 * when its window closes. A number field holding text that is no number is left alone there (it
 * would only be refused).
 */
export function unsentFields(texts: FieldTexts, sent: FieldTexts, badInput: ReadonlySet<TextField>): TextField[] {
  return (Object.keys(texts) as TextField[]).filter((f) => texts[f] !== sent[f] && !badInput.has(f));
}
