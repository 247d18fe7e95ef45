// Keys typed the moment the popup is on the screen: how often they do not all reach its search box, or
// the popup closes by itself before they do. Each opening presses the shortcut from the map watcher,
// types "ab" with xdotool as soon as the popup is mapped, and reads the search box.
// Usage: VORNIC_BIN=build/release-tests/src/vornic VORNIC_WATCH_MAP=build/release-tests/tests/e2e/vornic_e2e_watch_map \
//          node --experimental-websocket bench/popup_typeahead.mjs      (VORNIC_BENCH_OPENINGS=100)
import { findPage } from "../tests/e2e/harness.mjs";
import { POPUP, preparedLoaded, withProgram } from "./opening_lib.mjs";

const OPENINGS = Number(process.env.VORNIC_BENCH_OPENINGS ?? 100);
const TYPED = "ab";

await withProgram("vornic-typeahead-", 1920, 1080, async (desktop, app, { maps }) => {
  let closed = 0;
  let short = 0;
  for (let i = 0; i < OPENINGS; i++) {
    await preparedLoaded(app, POPUP.page);
    const shown = await maps.next("mapped", POPUP.title, await maps.press(POPUP.key));
    await desktop.x("xdotool", ["type", "--delay", "0", TYPED]);
    let page;
    try {
      page = await findPage(app, `vornic-app://localhost/${POPUP.page}`, { timeout: 3000 });
    } catch {
      closed++;
      console.log(`opening ${i + 1}: the popup closed by itself, ${(await maps.next("unmapped", POPUP.title, shown)) - shown} ms after it appeared`);
      continue;
    }
    try {
      await page.waitFor(`document.querySelector(".search-input")?.value === ${JSON.stringify(TYPED)}`, { timeout: 3000 });
    } catch {
      short++;
      console.log(`opening ${i + 1}: the search box shows ${JSON.stringify(await page.evaluate(`document.querySelector(".search-input")?.value`))}`);
    }
    page.close();
    // The first Escape empties the search, the second closes the popup.
    await desktop.x("xdotool", ["key", "Escape", "Escape"]);
    await maps.next("unmapped", POPUP.title, shown);
  }
  console.log(`${OPENINGS} openings: the popup closed by itself ${closed} times, typed keys missing ${short} times`);
});
