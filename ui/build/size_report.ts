import type { Plugin } from "vite";
import { gzipSync } from "node:zlib";

type Entry = { js: number; css: number };

// Prints, after each build, what every page loads: its entry module with the chunks it
// imports, and its stylesheets, as gzip bytes.
export function sizeReport(): Plugin {
  return {
    name: "vornic-size-report",
    apply: "build",
    generateBundle(_options, bundle) {
      const gz = (code: string | Uint8Array) => gzipSync(code, { level: 9 }).length;
      const pages: Record<string, Entry> = {};
      for (const chunk of Object.values(bundle)) {
        if (chunk.type !== "chunk" || !chunk.isEntry) continue;
        const seen = new Set<string>();
        const visit = (file: string) => {
          if (seen.has(file)) return;
          seen.add(file);
          const c = bundle[file];
          if (c?.type === "chunk") c.imports.forEach(visit);
        };
        visit(chunk.fileName);
        const sizes: Entry = { js: 0, css: 0 };
        const css = new Set<string>();
        for (const file of seen) {
          const c = bundle[file];
          if (c?.type !== "chunk") continue;
          sizes.js += gz(c.code);
          c.viteMetadata?.importedCss.forEach((f) => css.add(f));
        }
        for (const file of css) {
          const a = bundle[file];
          if (a?.type === "asset") sizes.css += gz(a.source);
        }
        pages[chunk.name] = sizes;
      }
      const kb = (n: number) => `${(n / 1024).toFixed(1)} KiB`;
      const lines = Object.entries(pages)
        .sort(([a], [b]) => a.localeCompare(b))
        .map(([name, s]) => `  ${name.padEnd(9)} js ${kb(s.js).padStart(9)}   css ${kb(s.css).padStart(8)}`);
      this.info(`gzip size per page (entry + shared chunks):\n${lines.join("\n")}`);
    },
  };
}
