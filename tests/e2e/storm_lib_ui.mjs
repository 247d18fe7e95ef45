// A user busy with the program while a storm runs: the history popup opened with its shortcut, a search
// typed into it, and closed again with Escape, over and over until stopped.
import { pageTargets } from "./harness.mjs";

export function startUserNoise(desktop, app, { pauseMs = 400 } = {}) {
  let running = true;
  let rounds = 0;
  let popupsSeen = 0;
  const rest = (ms) => new Promise((r) => setTimeout(r, ms));
  const done = (async () => {
    const words = ["copy", "storm", "naïve", "file", "東京", "zz"];
    while (running) {
      await desktop.x("xdotool", ["key", "ctrl+alt+v"]).catch(() => {});
      await rest(pauseMs);
      if ((await pageTargets(app).catch(() => [])).some((t) => t.url.includes("popup.html"))) popupsSeen++;
      await desktop.x("xdotool", ["type", "--delay", "15", words[rounds % words.length]]).catch(() => {});
      await rest(pauseMs / 2);
      await desktop.x("xdotool", ["key", "Escape"]).catch(() => {});
      await rest(pauseMs / 2);
      rounds++;
    }
  })();
  return {
    stop: async () => {
      running = false;
      await done;
      return { rounds, popupsSeen };
    },
  };
}
