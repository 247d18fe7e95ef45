import type { Settings, SettingsPatch } from "../shared/types";

/** What the update routine hands back: the document the core stored, or the failure text. */
export type Outcome = { settings: Settings; error: null } | { settings: null; error: string };

/** The one routine every control sends its patch through. */
export type Update = (patch: SettingsPatch) => Promise<Outcome>;
