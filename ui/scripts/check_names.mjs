// Every file and folder of the pages' own code is named in snake_case, like the rest of the
// program: lower-case words joined by "_", then a file's extensions ("popup_logic.test.ts").
import { readdirSync } from "node:fs";
import { join, relative, resolve } from "node:path";

const ROOT = resolve(import.meta.dirname, "..");
const FOLDERS = ["src", "tests", "scripts", "bench", "build"];
const FOLDER_NAME = /^[a-z0-9]+(_[a-z0-9]+)*$/;
const FILE_NAME = /^[a-z0-9]+(_[a-z0-9]+)*(\.[a-z0-9]+)+$/;

/** @param {string} dir @returns {string[]} the paths below dir whose names break the style */
function misnamed(dir) {
  const bad = [];
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, e.name);
    if (e.isDirectory()) {
      if (!FOLDER_NAME.test(e.name)) bad.push(path);
      bad.push(...misnamed(path));
    } else if (!FILE_NAME.test(e.name)) {
      bad.push(path);
    }
  }
  return bad;
}

const bad = FOLDERS.flatMap((f) => misnamed(join(ROOT, f))).map((p) => relative(ROOT, p));
for (const p of bad) console.error(`not a snake_case name: ${p}`);
process.exit(bad.length === 0 ? 0 : 1);
