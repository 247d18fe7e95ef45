// Times the history popup from a keystroke in the search box to the new list painted, in
// headless Chromium, with 200 mixed clips (texts, links, file lists, images) and, as the floor
// that the browser alone costs, with an empty history. For every keystroke it reads Chromium's
// trace and prints median and p95 of:
// - latency: keydown to the end of the frame that shows the new list; it includes the waits
//   for Chromium's 60 Hz frame clock (the search box's own frame comes first);
// - busy: the time the page's main thread works in that span (input, scripts, style, layout,
//   paint of both frames);
// - longest task: the longest piece of that work without a break; a frame is dropped when it
//   passes 16 ms.
// The core is a mock inside the page that answers history_list on the next task with fresh
// JSON, as the web channel does. Typing goes "lorem ipsum" and back, ROUNDS times (default 8);
// most keystrokes keep most clips, the first and the last of a round change the list's make-up.
//   npm run bench:popup
import { launch, serveDist } from "../tests/browser/harness.mjs";

const ROUNDS = Number(process.env.ROUNDS ?? 8);
const WORDS = "lorem ipsum";

/**
 * Installed before the page's scripts: the clips, a bridge that filters them like the core,
 * and the marks that the trace is cut at.
 * @param {number} count how many clips the history holds
 */
const INSTALL = (count) => {
  const now = Date.now();
  const words = ["rapat", "produk", "rilis", "kamis", "bug", "server", "tiket", "desain", "catatan", "anggaran"];
  const apps = ["slack.exe", "firefox.exe", "code.exe", "explorer.exe", ""];
  /** @type {Record<string, unknown>[]} */
  const clips = [];
  for (let i = 0; i < count; i++) {
    const app = apps[i % apps.length];
    const base = {
      id: 1000 - i,
      pinned: i % 37 === 0,
      byteSize: 100 + i,
      createdAt: now - i * 60_000,
      lastUsedAt: now - i * 97_000,
      ...(app === "" ? {} : { sourceApp: app }),
    };
    if (i % 5 === 3) {
      clips.push({ ...base, kind: "image", preview: "", width: 640 + i, height: i % 3 === 0 ? 2000 : 360 });
    } else if (i % 7 === 4) {
      clips.push({ ...base, kind: "files", preview: `lorem-ipsum-laporan-${i}.pdf`, fileCount: 1 + (i % 4) });
    } else if (i % 11 === 2) {
      clips.push({ ...base, kind: "text", preview: `https://example.org/lorem/ipsum/${i}` });
    } else {
      const text = Array.from({ length: 4 + (i % 30) }, (_, k) => words[(i + k * 3) % words.length]).join(" ");
      const more = i % 4 === 0 ? "\nbaris kedua\nbaris ketiga" : "";
      clips.push({ ...base, kind: "text", preview: `${i}. lorem ipsum ${text}${more}` });
    }
  }
  const json = JSON.stringify(clips);
  const bench = {
    waiting: false,
    answered: 0,
    /** @type {(() => void) | null} */
    wake: null,
    /** Resolves once more than n lists have been painted (no polling, which would load the page). */
    after(/** @type {number} */ n) {
      return new Promise((resolve) => {
        const check = () => (bench.answered > n ? resolve(undefined) : (bench.wake = check));
        check();
      });
    },
  };
  Object.assign(window, { __bench: bench });
  window.addEventListener(
    "keydown",
    () => {
      bench.waiting = true;
      performance.mark("key-down");
    },
    true,
  );
  /** Runs fn in a task of its own, after every microtask (the page's rendering among them). */
  const nextTask = (/** @type {() => void} */ fn) => {
    const c = new MessageChannel();
    c.port1.onmessage = fn;
    c.port2.postMessage(null);
  };
  window.__VORNIC_MOCK__ = {
    invoke(command, argsJson, _body, _headers, done) {
      let result = null;
      if (command === "history_list") {
        const q = (JSON.parse(argsJson).query ?? "").trim().toLowerCase();
        result = JSON.parse(json).filter(
          (/** @type {{preview: string}} */ c) => q === "" || c.preview.toLowerCase().includes(q),
        );
      }
      const reply = JSON.stringify({ ok: result });
      nextTask(() => {
        done(reply);
        if (command !== "history_list" || !bench.waiting) return;
        bench.waiting = false;
        // The page has drawn the list in this task's microtasks; the next frame paints it.
        requestAnimationFrame(() =>
          nextTask(() => {
            performance.mark("key-painted");
            bench.answered++;
            const wake = bench.wake;
            bench.wake = null;
            wake?.();
          }),
        );
      });
    },
    event: { connect() {} },
  };
};

/**
 * Per keystroke, from the trace: latency, main-thread busy time and longest task, in ms.
 * @param {any[]} events
 */
function perKeystroke(events) {
  const main = new Set(
    events
      .filter((e) => e.ph === "M" && e.name === "thread_name" && e.args.name === "CrRendererMain")
      .map((e) => `${e.pid}:${e.tid}`),
  );
  const onMain = events.filter((e) => main.has(`${e.pid}:${e.tid}`));
  const tasks = onMain.filter((e) => e.ph === "X" && e.name === "RunTask").map((e) => [e.ts, e.ts + e.dur]);
  const marks = onMain.filter((e) => e.name === "key-down" || e.name === "key-painted").sort((a, b) => a.ts - b.ts);
  const out = {
    latency: /** @type {number[]} */ ([]),
    busy: /** @type {number[]} */ ([]),
    longest: /** @type {number[]} */ ([]),
  };
  for (let i = 0; i + 1 < marks.length; i++) {
    if (marks[i].name !== "key-down" || marks[i + 1].name !== "key-painted") continue;
    const [from, to] = [marks[i].ts, marks[i + 1].ts];
    let busy = 0;
    let longest = 0;
    for (const [a, b] of tasks) {
      const inside = Math.max(0, Math.min(b, to) - Math.max(a, from));
      busy += inside;
      if (inside > 0) longest = Math.max(longest, b - a);
    }
    out.latency.push((to - from) / 1000);
    out.busy.push(busy / 1000);
    out.longest.push(longest / 1000);
  }
  return out;
}

/** @param {number[]} list */
function figures(list) {
  const s = [...list].sort((a, b) => a - b);
  const at = (/** @type {number} */ q) => s[Math.min(s.length - 1, Math.floor(s.length * q))];
  return { p95: at(0.95), text: `median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms` };
}

/**
 * Types the rounds into a popup whose history holds `count` clips.
 * @param {import("playwright-core").Browser} browser
 * @param {string} origin
 * @param {number} count
 */
async function run(browser, origin, count) {
  const context = await browser.newContext({ viewport: { width: 380, height: 480 } });
  const page = await context.newPage();
  await page.addInitScript(INSTALL, count);
  await page.goto(`${origin}/popup.html`);
  await page.waitForFunction((n) => document.querySelectorAll(".clip").length > 0 || n === 0, count);
  const keys = [];
  for (let r = 0; r < ROUNDS; r++) {
    for (const ch of WORDS) keys.push(ch === " " ? "Space" : ch);
    for (let i = 0; i < WORDS.length; i++) keys.push("Backspace");
  }
  const press = async (/** @type {string} */ key) => {
    const n = await page.evaluate(() => window.__bench.answered);
    await page.keyboard.press(key);
    await page.evaluate((m) => window.__bench.after(m), n);
  };
  // A warm-up round, not counted.
  for (const key of keys.slice(0, WORDS.length * 2)) await press(key);
  await browser.startTracing(page, {
    categories: ["devtools.timeline", "disabled-by-default-devtools.timeline", "blink.user_timing"],
  });
  for (const key of keys) await press(key);
  const trace = JSON.parse((await browser.stopTracing()).toString());
  await context.close();
  return perKeystroke(trace.traceEvents);
}

const server = await serveDist();
const browser = await launch();
try {
  const floor = await run(browser, server.origin, 0);
  const full = await run(browser, server.origin, 200);
  const busy = figures(full.busy);
  const longest = figures(full.longest);
  console.log(`popup: keystroke in the search box → new list painted, ${full.busy.length} keystrokes`);
  console.log(`200 mixed clips: latency ${figures(full.latency).text}`);
  console.log(`                 busy    ${busy.text}`);
  console.log(`                 longest task ${longest.text}`);
  console.log(`empty history:   latency ${figures(floor.latency).text}`);
  console.log(`                 busy    ${figures(floor.busy).text}`);
  console.log(`goal: no dropped frame, longest task p95 at most 16 ms: ${longest.p95 <= 16 ? "met" : "NOT met"}`);
} finally {
  await browser.close();
  await server.close();
}
