// A line icon as the toolbar draws it (through the shared Icon component).
export type { LucideIcon as IconComponent } from "lucide-preact";
