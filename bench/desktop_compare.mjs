// Vornic beside the two programs a user would otherwise run for the same jobs (CopyQ for the clipboard's
// history, Flameshot for screenshots), each on a desktop of its own (Xvfb, openbox, trayer), in one
// command:
//   1. memory, each program alone: the whole process tree's PSS / USS / RSS at rest (from
//      /proc/*/smaps_rollup), the first popup after the start, then again after 20 popups and 20 overlays;
//   2. openings, all programs at once and interleaved: shortcut to the window's pixels on the screen, read
//      from the screen itself (bench/x11/screen_watch.cpp), and what each opening showed first (a black or
//      white window before the content is counted as a fault).
// Usage: VORNIC_BIN=build/release-tests/src/vornic node --experimental-websocket bench/desktop_compare.mjs
//   VORNIC_COMPARE_SIZES=1920x1080,3840x2160   the desktops
//   VORNIC_COMPARE_OPENINGS=24                  openings of each kind per program in the interleaved run
//                                               (0: the memory runs only)
//   VORNIC_COMPARE_CYCLES=20                    popups and overlays between the memory readings
//   VORNIC_COMPARE_IDLE_S=40                    the last reading comes this long after the one right
//                                               after the openings (memory a program gives back at rest)
//   VORNIC_COMPARE_PEERS=copyq,flameshot        which peers to run (those not installed are said so)
//   VORNIC_COMPARE_OTHER=path/to/vornic         another build of the program, run beside VORNIC_BIN in the same
//                                               runs (its figures are printed above the table)
//   VORNIC_COMPARE_BREAKDOWN=1                  also print where the program's memory goes at each reading, by
//                                               kind of mapping (bench/smaps_breakdown.mjs)
// Where other web-engine processes ran during a reading, it also gives the tree's own pages counted once
// (as root: the PSS it would have alone, but for the common libraries a desktop's other programs share).
// A peer's shortcut: CopyQ is given a global shortcut (ctrl+alt+v) for its window, as a user sets one;
// Flameshot takes no global shortcut of its own on X11, a desktop runs `flameshot gui` for it, so the
// watcher runs that command and its time counts from the command's start.
import { spawn, execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync, renameSync, statSync, writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { dirname, join } from "node:path";
import { createInterface } from "node:readline";

import { makeHome, run, startApp, startDesktop, trayIcon, waitFor, waitStarted } from "../tests/e2e/harness.mjs";
import { median, preparedLoaded, processTree } from "./opening_lib.mjs";
import { formatBreakdown, treeBreakdown, treeOwnPages } from "./smaps_breakdown.mjs";

const root = join(dirname(new URL(import.meta.url).pathname), "..");
const SIZES = (process.env.VORNIC_COMPARE_SIZES ?? "1920x1080,3840x2160").split(",").map((s) => s.split("x").map(Number));
const OPENINGS = Number(process.env.VORNIC_COMPARE_OPENINGS ?? 24);
const CYCLES = Number(process.env.VORNIC_COMPARE_CYCLES ?? 20);
const IDLE_S = Number(process.env.VORNIC_COMPARE_IDLE_S ?? 40);
const BREAKDOWN = process.env.VORNIC_COMPARE_BREAKDOWN === "1";
const PEERS = (process.env.VORNIC_COMPARE_PEERS ?? "copyq,flameshot").split(",").filter(Boolean);
const KEYS = { popup: "ffe3 ffe9 76", overlay: "ffe3 ffe9 61", escape: "ff1b" }; // ctrl+alt+v, ctrl+alt+a

/** The screen watcher, built next to the build trees on first use (like scripts/x-session's probe). */
function watcherTool() {
  const src = join(root, "bench/x11/screen_watch.cpp");
  const out = join(root, "build/bench-tools/screen_watch");
  if (!existsSync(out) || statSync(src).mtimeMs > statSync(out).mtimeMs) {
    mkdirSync(dirname(out), { recursive: true });
    const tmp = `${out}.${process.pid}`;
    execFileSync("g++", ["-std=c++20", "-O2", "-o", tmp, src, "-lxcb", "-lxcb-keysyms", "-lxcb-xtest"], { stdio: "inherit" });
    renameSync(tmp, out);
  }
  return out;
}

/** One screen watcher on a desktop: each command's answer line, in order. */
function startWatcher(desktop) {
  const child = spawn(watcherTool(), [], { env: desktop.env, stdio: ["pipe", "pipe", "inherit"] });
  const lines = [];
  let waiting = null;
  createInterface({ input: child.stdout }).on("line", (line) => {
    lines.push(line);
    waiting?.();
  });
  const next = () =>
    new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error("the screen watcher did not answer")), 20000);
      const take = () => {
        if (!lines.length) return;
        clearTimeout(timer);
        waiting = null;
        resolve(lines.shift());
      };
      waiting = take;
      take();
    });
  const ask = async (command) => {
    child.stdin.write(`${command}\n`);
    return next();
  };
  return {
    ready: async () => {
      if ((await next()) !== "ready") throw new Error("the screen watcher did not start");
    },
    /** Opens with a key or a command; the opening's times relative to its start and what it showed first. */
    open: async (how) => {
      const line = await ask(how);
      const m = line.match(/^opened (\d+) (-?\d+) (-?\d+) (\w+) (\d+)/);
      if (!m) throw new Error(`the screen watcher said: ${line}`);
      const [start, mapped, content] = [m[1], m[2], m[3]].map(Number);
      return {
        onScreen: content < 0 ? null : content - start,
        mapped: mapped < 0 ? null : mapped - start,
        fault: m[4],
        faultMs: Number(m[5]),
      };
    },
    tap: (keys) => ask(`tap ${keys}`),
    rest: async () => (await ask("rest")).endsWith(" rest"),
    stop: () => child.stdin.end(),
  };
}

function homeEnv(desktop, home) {
  const env = { ...desktop.env };
  for (const k of ["HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"])
    env[k] = home[k];
  return env;
}

function installed(name) {
  try {
    execFileSync("sh", ["-c", `command -v ${name}`], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
}

/** A peer program started as a user's desktop starts it, ended with SIGTERM and then SIGKILL. */
function spawnPeer(cmd, args, env) {
  const child = spawn(cmd, args, { env, stdio: ["ignore", "ignore", "ignore"] });
  const exited = new Promise((resolve) => child.on("exit", resolve));
  return {
    child,
    stop: async () => {
      if (child.exitCode !== null || child.signalCode !== null) return;
      child.kill("SIGTERM");
      const timer = setTimeout(() => child.kill("SIGKILL"), 5000);
      await exited;
      clearTimeout(timer);
    },
  };
}

/** The program under test, or with bin another build of it. */
const vornicProgram = (label, bin) => ({
  label,
  kinds: ["popup", "overlay"],
  async start(desktop) {
    const home = makeHome("vornic-compare-");
    const saved = process.env.VORNIC_BIN;
    if (bin) process.env.VORNIC_BIN = bin;
    const app = await startApp(desktop, home);
    process.env.VORNIC_BIN = saved;
    return vornicStarted(desktop, app, home);
  },
});

async function vornicStarted(desktop, app, home) {
  await waitStarted(app, 60000);
  await waitFor(() => trayIcon(desktop), { interval: 5, timeout: 60000, what: "the tray icon" });
  // At rest means with both pages prepared, as the program is a moment after its start.
  await preparedLoaded(app, "popup.html");
  await preparedLoaded(app, "overlay.html");
  return {
    pid: app.child.pid,
    how: (kind) => `key ${KEYS[kind]}`,
    before: (kind) => preparedLoaded(app, `${kind}.html`),
    stop: async () => {
      await app.stop();
      home.remove();
    },
  };
}

const PROGRAMS = {
  vornic: vornicProgram("Vornic"),
  ...(process.env.VORNIC_COMPARE_OTHER ? { other: vornicProgram("Vornic (other build)", process.env.VORNIC_COMPARE_OTHER) } : {}),
  copyq: {
    label: "CopyQ",
    kinds: ["popup"],
    async start(desktop) {
      const home = makeHome("copyq-compare-");
      const env = homeEnv(desktop, home);
      const peer = spawnPeer("copyq", [], env);
      const setShortcut =
        "setCommands([{name:'toggle', cmd:'copyq: toggle()', isGlobalShortcut:true, globalShortcuts:['ctrl+alt+v']}]); 'ok'";
      await waitFor(
        async () => {
          try {
            return (await run("copyq", ["eval", setShortcut], { env, timeout: 5000 })).toString().trim() === "ok";
          } catch {
            return false;
          }
        },
        { interval: 200, timeout: 60000, what: "CopyQ to start" },
      );
      return {
        pid: peer.child.pid,
        how: (kind) => `key ${KEYS[kind]}`,
        before: async () => {},
        stop: async () => {
          await peer.stop();
          home.remove();
        },
      };
    },
  },
  flameshot: {
    label: "Flameshot",
    kinds: ["overlay"],
    async start(desktop) {
      const home = makeHome("flameshot-compare-");
      const env = homeEnv(desktop, home);
      mkdirSync(join(home.XDG_CONFIG_HOME, "flameshot"), { recursive: true });
      writeFileSync(
        join(home.XDG_CONFIG_HOME, "flameshot", "flameshot.ini"),
        "[General]\nshowHelp=false\nshowStartupLaunchMessage=false\nshowDesktopNotification=false\n",
      );
      // Its own session bus, as a desktop session has: `flameshot gui` asks the running one over it.
      const [address, busPid] = execFileSync("dbus-daemon", ["--session", "--fork", "--print-address=1", "--print-pid=1"], { env })
        .toString()
        .trim()
        .split("\n");
      env.DBUS_SESSION_BUS_ADDRESS = address;
      const peer = spawnPeer("flameshot", [], env);
      await waitFor(
        async () => {
          try {
            const out = await run("dbus-send", ["--session", "--print-reply", "--dest=org.freedesktop.DBus", "/", "org.freedesktop.DBus.NameHasOwner", "string:org.flameshot.Flameshot"], { env });
            return out.toString().includes("boolean true");
          } catch {
            return false;
          }
        },
        { interval: 100, timeout: 60000, what: "Flameshot to start" },
      );
      return {
        pid: peer.child.pid,
        how: () =>
          `exec env DBUS_SESSION_BUS_ADDRESS='${address}' HOME='${home.HOME}' XDG_CONFIG_HOME='${home.XDG_CONFIG_HOME}' XDG_RUNTIME_DIR='${home.XDG_RUNTIME_DIR}' flameshot gui 2>/dev/null`,
        before: async () => {},
        stop: async () => {
          await peer.stop();
          try {
            process.kill(Number(busPid), "SIGTERM");
          } catch {
            // gone
          }
          home.remove();
        },
      };
    },
  },
};

/** The whole process tree's memory in KiB, from each process's smaps_rollup. */
function treeMemory(pid) {
  const total = { pss: 0, uss: 0, rss: 0, processes: 0 };
  for (const p of processTree(pid)) {
    try {
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, "utf8");
      const field = (name) => Number(rollup.match(new RegExp(`^${name}:\\s+(\\d+)`, "m"))?.[1] ?? 0);
      total.pss += field("Pss");
      total.uss += field("Private_Clean") + field("Private_Dirty");
      total.rss += field("Rss");
      total.processes++;
    } catch {
      // gone, or a kernel thread
    }
  }
  return total;
}

/**
 * Processes of the web engine that are not in the tree: they share its libraries' pages, which lowers
 * the tree's PSS and USS below what it is on a desktop with no other such program running.
 */
function otherEngineProcesses(pid) {
  const ours = new Set(processTree(pid));
  let count = 0;
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name) || ours.has(Number(name))) continue;
    try {
      if (readFileSync(`/proc/${name}/comm`, "utf8").startsWith("QtWebEngineProc")) count++;
    } catch {
      // gone
    }
  }
  return count;
}

/** Memory at rest: readings a second apart until two agree within 1 % (20 s at most). */
async function settled(pid) {
  let last = treeMemory(pid);
  for (let i = 0; i < 20; i++) {
    await new Promise((r) => setTimeout(r, 1000));
    const now = treeMemory(pid);
    now.others = otherEngineProcesses(pid);
    if (now.others) now.own = treeOwnPages(pid);
    if (BREAKDOWN) now.breakdown = treeBreakdown(pid);
    if (Math.abs(now.pss - last.pss) <= last.pss * 0.01) return now;
    last = now;
  }
  return last;
}

/** One opening and its close: waits for the program to be ready and the screen to be at rest first. */
async function opening(watcher, program, kind) {
  await program.before(kind);
  if (!(await watcher.rest())) console.log("  (the screen was not at rest before an opening)");
  const result = await watcher.open(program.how(kind));
  await watcher.tap(KEYS.escape);
  if (!(await watcher.rest())) {
    await watcher.tap(KEYS.escape); // a close pressed the moment a window appeared is sometimes lost
    await watcher.rest();
  }
  return result;
}

async function onDesktop(width, height, work) {
  const desktop = await startDesktop({ width, height });
  const watcher = startWatcher(desktop);
  try {
    await watcher.ready();
    await desktop.x("xdotool", ["mousemove", String(Math.round(width / 5)), String(Math.round(height / 4))]);
    return await work(desktop, watcher);
  } finally {
    watcher.stop();
    await desktop.stop();
  }
}

const names = ["vornic", ...(PROGRAMS.other ? ["other"] : []), ...PEERS].filter((n) => {
  if (n === "vornic" || n === "other" || installed(n)) return true;
  console.log(`${n}: not installed`);
  return false;
});
const load = [loadavg()];
const memory = {}; // name -> size -> { rest, after, first }
const times = {}; // name -> kind@size -> [results]
const sizeName = (w, h) => `${w}×${h}`;

for (const [w, h] of SIZES) {
  for (const name of names) {
    const entry = PROGRAMS[name];
    await onDesktop(w, h, async (desktop, watcher) => {
      const program = await entry.start(desktop);
      try {
        const rest = await settled(program.pid);
        const first = entry.kinds.includes("popup") ? await opening(watcher, program, "popup") : null;
        for (let i = 0; i < CYCLES; i++) for (const kind of entry.kinds) await opening(watcher, program, kind);
        const after = await settled(program.pid);
        await new Promise((r) => setTimeout(r, IDLE_S * 1000));
        const idle = await settled(program.pid);
        // One of each again, after the rest: what the memory given back at rest costs an opening.
        const rested = {};
        for (const kind of entry.kinds) rested[kind] = await opening(watcher, program, kind);
        (memory[name] ??= {})[sizeName(w, h)] = { rest, after, idle, first, rested };
        console.log(
          `${entry.label} ${sizeName(w, h)}: at rest ${fmtMem(rest)}; after ${CYCLES} × ${entry.kinds.join(" + ")} ${fmtMem(after)}; ${IDLE_S} s later ${fmtMem(idle)}`,
        );
        if (BREAKDOWN && rest.breakdown) {
          console.log(`  PSS / USS / RSS MiB by kind of mapping, at rest:`);
          for (const line of formatBreakdown(rest.breakdown)) console.log(line);
          console.log(`  ${IDLE_S} s after the openings (the change since at rest):`);
          for (const line of formatBreakdown(idle.breakdown, rest.breakdown)) console.log(line);
        }
      } finally {
        await program.stop();
      }
    });
  }
}
load.push(loadavg());

// The openings, interleaved: every program on its own desktop of the size at once, one opening at a time.
for (const [w, h] of OPENINGS > 0 ? SIZES : []) {
  const desktops = [];
  try {
    for (const name of names) {
      const desktop = await startDesktop({ width: w, height: h });
      const watcher = startWatcher(desktop);
      desktops.push({ name, desktop, watcher });
      await watcher.ready();
      await desktop.x("xdotool", ["mousemove", String(Math.round(w / 5)), String(Math.round(h / 4))]);
      desktops.at(-1).program = await PROGRAMS[name].start(desktop);
    }
    const kinds = ["popup", "overlay"].filter((k) => k === "overlay" || h <= 1080);
    // One of each first, not counted: a program's first opening after its start is in the memory run.
    for (const round of [-1, ...Array.from({ length: OPENINGS }, (_, i) => i)])
      for (const kind of kinds)
        for (const d of desktops) {
          if (!PROGRAMS[d.name].kinds.includes(kind)) continue;
          const result = await opening(d.watcher, d.program, kind);
          if (round >= 0) ((times[d.name] ??= {})[`${kind}@${sizeName(w, h)}`] ??= []).push(result);
        }
  } finally {
    for (const d of desktops.reverse()) {
      await d.program?.stop();
      d.watcher.stop();
      await d.desktop.stop();
    }
  }
}
load.push(loadavg());

function fmtMem(m) {
  const mib = (k) => (k / 1024).toFixed(0);
  const own = m.own != null ? `, its own pages counted once ${mib(m.own)} MiB` : "";
  const others = m.others ? `; ${m.others} other web-engine processes were running, PSS and USS read low${own}` : "";
  return `${mib(m.pss)} / ${mib(m.uss)} / ${mib(m.rss)} MiB (${m.processes} processes${others})`;
}

function openingFigure(name, key) {
  const list = times[name]?.[key];
  if (!list) return null;
  const shown = list.map((r) => r.onScreen).filter((x) => x !== null);
  return { median: shown.length ? median(shown) : null, missed: list.length - shown.length, list };
}

function fmtOpening(f) {
  if (!f) return "—";
  const mapped = f.list.map((r) => r.mapped).filter((x) => x !== null);
  return `${f.median?.toFixed(1) ?? "?"} ms (mapped ${mapped.length ? median(mapped).toFixed(1) : "?"} ms)${f.missed ? `, ${f.missed} never settled` : ""}`;
}

function fmtFaults(name) {
  const all = Object.entries(times[name] ?? {});
  if (!all.length) return "—";
  return all
    .map(([key, list]) => {
      const bad = list.filter((r) => r.fault !== "none");
      const kinds = [...new Set(bad.map((r) => r.fault))].join("/");
      return `${key}: ${bad.length} of ${list.length}${bad.length ? ` ${kinds}, median ${median(bad.map((r) => r.faultMs))} ms` : ""}`;
    })
    .join("; ");
}

const growthOf = (n, s) => {
  const m = memory[n]?.[s];
  if (!m) return "—";
  const one = (r) => `${((r.pss - m.rest.pss) / 1024).toFixed(1)} MiB (${(((r.pss - m.rest.pss) / m.rest.pss) * 100).toFixed(1)} %)`;
  return `${one(m.after)}; ${IDLE_S} s later ${one(m.idle)}`;
};
const ratio = (a, b) => (a && b ? `${(a / b).toFixed(2)}×` : "—");
const rows = [];
const peerCell = (n, f) => (names.includes(n) ? f() : PEERS.includes(n) ? "not installed" : "not run");
for (const [w, h] of SIZES) {
  const s = sizeName(w, h);
  const pss = (n) => memory[n]?.[s]?.rest.pss;
  const peersPss = PEERS.filter((n) => names.includes(n)).reduce((sum, n) => sum + (pss(n) ?? 0), 0);
  rows.push([`process tree at rest, PSS / USS / RSS, ${s}`, fmtMem(memory.vornic[s].rest), peerCell("copyq", () => fmtMem(memory.copyq[s].rest)), peerCell("flameshot", () => fmtMem(memory.flameshot[s].rest)), `${ratio(pss("vornic"), peersPss)} both together (PSS)`]);
  const growth = (n) => growthOf(n, s);
  rows.push([`PSS growth after ${CYCLES} popups and ${CYCLES} overlays, ${s}`, growth("vornic"), peerCell("copyq", () => growth("copyq")), peerCell("flameshot", () => growth("flameshot")), "—"]);
}
for (const [w, h] of SIZES) {
  const s = sizeName(w, h);
  if (h <= 1080) {
    const v = openingFigure("vornic", `popup@${s}`), c = openingFigure("copyq", `popup@${s}`);
    rows.push([`shortcut → popup on screen, ${s} (median of ${OPENINGS})`, fmtOpening(v), peerCell("copyq", () => fmtOpening(c)), "—", ratio(v?.median, c?.median)]);
  }
  const v = openingFigure("vornic", `overlay@${s}`), f = openingFigure("flameshot", `overlay@${s}`);
  rows.push([`shortcut → overlay on screen, ${s} (median of ${OPENINGS})`, fmtOpening(v), "—", peerCell("flameshot", () => fmtOpening(f)), ratio(v?.median, f?.median)]);
}
rows.push(["black or white window before the content", fmtFaults("vornic"), peerCell("copyq", () => fmtFaults("copyq")), peerCell("flameshot", () => fmtFaults("flameshot")), "—"]);
const firsts = (n) => SIZES.map(([w, h]) => memory[n]?.[sizeName(w, h)]?.first?.onScreen).filter((x) => x != null);
rows.push(["first popup after start (each memory run)", firsts("vornic").map((x) => `${x} ms`).join(", "), peerCell("copyq", () => firsts("copyq").map((x) => `${x} ms`).join(", ")), "—", "—"]);
const rested = (n, kind) =>
  SIZES.map(([w, h]) => memory[n]?.[sizeName(w, h)]?.rested?.[kind]?.onScreen)
    .map((x) => (x == null ? "?" : `${x} ms`))
    .join(", ");
rows.push([`popup, overlay after the ${IDLE_S} s at rest (each memory run)`, `${rested("vornic", "popup")}; ${rested("vornic", "overlay")}`, peerCell("copyq", () => rested("copyq", "popup")), peerCell("flameshot", () => rested("flameshot", "overlay")), "—"]);

if (PROGRAMS.other) {
  console.log(`\nthe other build, ${process.env.VORNIC_COMPARE_OTHER}, in the same runs:`);
  for (const [w, h] of SIZES) {
    const s = sizeName(w, h);
    const r = memory.other[s].rested;
    console.log(
      `  ${s}: at rest ${fmtMem(memory.other[s].rest)}; PSS growth ${growthOf("other", s)}; first popup ${memory.other[s].first?.onScreen} ms; after the rest popup ${r.popup?.onScreen} ms, overlay ${r.overlay?.onScreen} ms`,
    );
  }
  for (const key of Object.keys(times.other ?? {})) console.log(`  ${key}: ${fmtOpening(openingFigure("other", key))}`);
  console.log(`  black or white window before the content: ${fmtFaults("other")}`);
}
console.log("\n| figure | Vornic | CopyQ | Flameshot | ratio |\n|---|---|---|---|---|");
for (const r of rows) console.log(`| ${r.join(" | ")} |`);
console.log(`\nload average (1, 5, 15 min) at the start ${load[0].map((x) => x.toFixed(2)).join(", ")}; after the memory runs ${load[1].map((x) => x.toFixed(2)).join(", ")}; at the end ${load[2].map((x) => x.toFixed(2)).join(", ")}`);
