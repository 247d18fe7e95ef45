// Enter in the popup over a terminal pastes into it the way the terminal pastes: xterm and urxvt take
// Shift+Insert and read the primary selection, so the clip is put there too; a program the user names
// in the settings gets the chord named there. Each terminal runs `cat` on a raw tty into a file, so
// the file holds exactly what the terminal was given.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { join } from "node:path";
import { readFileSync, existsSync } from "node:fs";

import { waitFor, activeWindow } from "./harness.mjs";
import { startProgram, stopProgram, waitForClip, chooseBySearch, pauseBetweenCopies, copyByXclip } from "./clips_lib.mjs";

// "mytool" is an xterm started under another instance name: only the user's entry says how it pastes.
const SETTINGS = { history: { pasteKeys: [{ app: "MyTool", keys: "Shift+Insert" }] } };
let desktop;
let home;
let app;
before(async () => {
  ({ desktop, home, app } = await startProgram({ settings: SETTINGS }));
});
after(async () => {
  await stopProgram({ desktop, home, app });
});

/** Starts a terminal that writes what it is given into a file, and waits for its window to be active. */
async function startTerminal(cmd, args, title) {
  const file = join(home.root, `${title}.out`);
  const child = spawn(cmd, [...args, "-title", title, "-e", "sh", "-c", `stty raw -echo; exec cat > '${file}'`], {
    env: desktop.env,
    stdio: "ignore",
  });
  desktop.processes.push({ child, exited: new Promise((r) => child.on("exit", r)), name: cmd });
  const id = await waitFor(
    async () => {
      if (!existsSync(file)) return undefined; // cat is running once its file exists
      const out = (await desktop.x("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`]).catch(() => ""))
        .toString()
        .split("\n")
        .filter(Boolean)[0];
      return out && Number(out);
    },
    { what: `the ${title} window` },
  );
  await desktop.x("xdotool", ["windowactivate", "--sync", String(id)]);
  await waitFor(async () => (await activeWindow(desktop)) === id, { what: `${title} to be active` });
  return { file, child };
}

for (const [cmd, args, title] of [
  ["xterm", [], "xterm-tujuan"],
  ["urxvt", [], "urxvt-tujuan"],
  ["xterm", ["-name", "mytool"], "mytool-tujuan"],
]) {
  test(`Enter pastes the clip into ${title}`, async () => {
    const terminal = await startTerminal(cmd, args, title);
    const text = `echo tempel ${title} ${Date.now()}`;
    await pauseBetweenCopies();
    await copyByXclip(desktop, text);
    const clip = await waitForClip(home, (r) => r.text === text, "the copied command");
    await chooseBySearch(app, desktop, text.split(" ").slice(-1)[0], clip.id);
    try {
      await waitFor(() => readFileSync(terminal.file, "utf8") === text, { what: `${title} to receive the clip` });
    } catch (e) {
      e.message += `; it received ${JSON.stringify(readFileSync(terminal.file, "utf8"))}`;
      throw e;
    }
    terminal.child.kill("SIGTERM");
  });
}
