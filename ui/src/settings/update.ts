import type { Settings, SettingsPatch } from "../shared/types";
import type { FieldTexts, TextField } from "./tabs/fields";

/** What the update routine hands back: the document the core stored, or the failure text. */
export type Outcome = { settings: Settings; error: null } | { settings: null; error: string };

/** The one routine every control sends its patch through. */
export type Update = (patch: SettingsPatch) => Promise<Outcome>;

/** The text fields' texts as typed, and how a field sends its text. */
export type Fields = {
  texts: FieldTexts;
  /** bad: the number field holds text that is no number; isSent: the text is what the core keeps. */
  setText(field: TextField, text: string, opts?: { bad?: boolean; isSent?: boolean }): void;
  /** Sends the field's text (on leaving it, on Enter, when the window closes), changed or not. */
  commit(field: TextField, text: string, badInput?: boolean): Promise<Outcome>;
};
