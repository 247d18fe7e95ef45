import { defineConfig } from "vite";
import { resolve } from "node:path";
import { sizeReport } from "./build/size_report.ts";

const page = (name: string) => resolve(import.meta.dirname, `${name}.html`);

// Every page gets its own entry module; the UI runtime and the IPC client travel in one
// shared "ipc" chunk, the line icons in an "icons" chunk that only popup and overlay load.
export default defineConfig({
  base: "/",
  oxc: { jsx: { runtime: "automatic", importSource: "preact" } },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "chrome108",
    // Fonts and images must be real files: the pages' security policy admits fonts only from their own origin.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
    rolldownOptions: {
      input: { popup: page("popup"), settings: page("settings"), overlay: page("overlay") },
      output: {
        entryFileNames: "assets/[name]-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/[name]-[hash][extname]",
        codeSplitting: {
          includeDependenciesRecursively: false,
          groups: [
            { name: "icons", test: /node_modules[\\/]lucide-preact|[\\/]src[\\/]icons[\\/]/, priority: 20 },
            { name: "ipc", test: /node_modules[\\/]preact|[\\/]src[\\/]shared[\\/]/, priority: 10 },
          ],
        },
      },
    },
  },
  plugins: [sizeReport()],
});
