import type { FunctionComponent } from "preact";

// A line icon component as the toolbar draws it.
export type IconComponent = FunctionComponent<{ size?: number | string; strokeWidth?: number | string }>;
