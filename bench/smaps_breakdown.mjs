// Where a process tree's memory goes: each process's /proc/<pid>/smaps summed by kind of mapping (the
// heap, anonymous memory by the size of its mapping, shared memory, the web engine's library, the other
// libraries, fonts, ICU data, the engine's resource packs …), with PSS, USS (private clean + dirty) and
// RSS per kind, and what changed between two readings. Used by desktop_compare.mjs
// (VORNIC_COMPARE_BREAKDOWN=1) and on its own:
//   node bench/smaps_breakdown.mjs PID
import { closeSync, openSync, readFileSync, readSync } from "node:fs";

import { processTree } from "../tests/e2e/hostile_lib.mjs";

const KiB_IN_MiB = 1024;

/** The kind of a mapping, from its name and, for anonymous memory, its size in KiB. */
export function mappingKind(name, sizeKiB) {
  if (name === "[heap]") return "heap (brk)";
  if (name === "[stack]" || name.startsWith("[stack:")) return "stacks";
  if (name === "[vdso]" || name === "[vvar]" || name === "[vsyscall]") return "kernel pages";
  if (name === "") {
    if (sizeKiB >= 1024 * 1024) return "anonymous, reservations of 1 GiB or more (V8 cage, PartitionAlloc pools)";
    if (sizeKiB >= 60 * 1024) return "anonymous, 60 MiB to 1 GiB (malloc arenas, V8 code range)";
    if (sizeKiB >= 4 * 1024) return "anonymous, 4 to 60 MiB (large blocks, frame-sized buffers)";
    return "anonymous, under 4 MiB";
  }
  if (name.startsWith("/memfd:") || name.startsWith("/dev/shm/") || name.includes("SYSV")) return "shared memory (memfd, /dev/shm, SysV)";
  if (/libQt6WebEngineCore/.test(name)) return "libQt6WebEngineCore";
  if (/libQt6/.test(name)) return "other Qt 6 libraries";
  if (/libLLVM|swrast|_dri\.so|libGL|libEGL|libgbm|mesa/i.test(name)) return "Mesa / OpenGL";
  if (/icudtl\.dat|libicudata/.test(name)) return "ICU data";
  if (/\.pak$/.test(name)) return "engine resource packs (.pak)";
  if (/\.(ttf|otf|ttc|pfb|woff2?)$/i.test(name) || /fontconfig|\.cache-?\d*$/.test(name)) return "fonts and font caches";
  if (/\/vornic$/.test(name) || /QtWebEngineProcess$/.test(name)) return "the program's own binaries";
  if (/\.so(\.|$)/.test(name)) return "other shared libraries";
  if (/^\/dev\//.test(name)) return "devices";
  return "other files";
}

/** The process's kind (main, renderer, gpu-process, …) as the engine names it on its command line. */
function processKind(pid) {
  try {
    const args = readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0");
    return args.find((a) => a.startsWith("--type="))?.slice(7) ?? "main";
  } catch {
    return "gone";
  }
}

/** One process: kind -> { rss, pss, uss } in KiB. */
export function processBreakdown(pid) {
  const kinds = new Map();
  let current = null;
  let text;
  try {
    text = readFileSync(`/proc/${pid}/smaps`, "utf8");
  } catch {
    return kinds;
  }
  for (const line of text.split("\n")) {
    const head = line.match(/^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ \S+\s*(.*)$/);
    if (head) {
      const sizeKiB = (parseInt(head[2], 16) - parseInt(head[1], 16)) / 1024;
      const kind = mappingKind(head[3], sizeKiB);
      if (!kinds.has(kind)) kinds.set(kind, { rss: 0, pss: 0, uss: 0 });
      current = kinds.get(kind);
      continue;
    }
    const field = line.match(/^(Rss|Pss|Private_Clean|Private_Dirty):\s+(\d+)/);
    if (!field || !current) continue;
    const kib = Number(field[2]);
    if (field[1] === "Rss") current.rss += kib;
    else if (field[1] === "Pss") current.pss += kib;
    else current.uss += kib;
  }
  return kinds;
}

/** The whole tree: [{ pid, kind, kinds }]. */
export function treeBreakdown(rootPid) {
  return processTree(rootPid)
    .map((pid) => ({ pid, kind: processKind(pid), kinds: processBreakdown(pid) }))
    .filter((p) => p.kinds.size > 0);
}

/**
 * The tree's memory as if nothing outside it shared its pages: every page frame mapped by any of its
 * processes counted once, in KiB (from /proc/<pid>/pagemap, which names the frames only to root; null
 * otherwise). This is the PSS the tree would have alone on the machine, except for the pages of the
 * common libraries that a desktop's other programs share with it (the C library, the X libraries),
 * which PSS would split with them: an upper bound, steady when other programs of the web engine run.
 */
export function treeOwnPages(rootPid) {
  const frames = new Set();
  const entry = Buffer.alloc(8 * 4096);
  for (const pid of processTree(rootPid)) {
    let fd;
    try {
      const smaps = readFileSync(`/proc/${pid}/smaps`, "utf8");
      fd = openSync(`/proc/${pid}/pagemap`, "r");
      let range = null;
      for (const line of smaps.split("\n")) {
        const head = line.match(/^([0-9a-f]+)-([0-9a-f]+) /);
        if (head) {
          range = [parseInt(head[1], 16) / 4096, parseInt(head[2], 16) / 4096];
          continue;
        }
        const rss = line.match(/^Rss:\s+(\d+)/);
        if (!rss || !range || rss[1] === "0") continue;
        for (let page = range[0]; page < range[1]; page += 4096) {
          const count = Math.min(4096, range[1] - page);
          const got = readSync(fd, entry, 0, count * 8, page * 8);
          for (let i = 0; i + 8 <= got; i += 8) {
            const value = entry.readBigUInt64LE(i);
            if (!(value >> 63n)) continue; // not present
            const frame = value & ((1n << 55n) - 1n);
            if (frame === 0n) return null; // frames hidden: not root
            frames.add(frame);
          }
        }
        range = null;
      }
    } catch {
      // gone
    } finally {
      if (fd !== undefined) closeSync(fd);
    }
  }
  return frames.size * 4;
}

const mib = (kib) => (kib / KiB_IN_MiB).toFixed(1);

/** Lines of text: per process, the kinds of at least 0.5 MiB PSS, biggest first; with before, the change. */
export function formatBreakdown(now, before) {
  const lines = [];
  for (const p of now) {
    const was = before?.find((b) => b.kind === p.kind)?.kinds;
    const total = [...p.kinds.values()].reduce((s, k) => ({ rss: s.rss + k.rss, pss: s.pss + k.pss, uss: s.uss + k.uss }), { rss: 0, pss: 0, uss: 0 });
    lines.push(`  ${p.kind} ${p.pid}: PSS / USS / RSS ${mib(total.pss)} / ${mib(total.uss)} / ${mib(total.rss)} MiB`);
    const rows = [...p.kinds].filter(([, k]) => k.pss >= 512 || k.rss >= 512).sort((a, b) => b[1].pss - a[1].pss);
    for (const [name, k] of rows) {
      const w = was?.get(name);
      const change = w ? `  (PSS ${k.pss - w.pss >= 0 ? "+" : ""}${mib(k.pss - w.pss)})` : "";
      lines.push(`    ${mib(k.pss).padStart(6)} / ${mib(k.uss).padStart(6)} / ${mib(k.rss).padStart(6)}  ${name}${change}`);
    }
  }
  return lines;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const pid = Number(process.argv[2]);
  if (!pid) {
    console.error("usage: node bench/smaps_breakdown.mjs PID");
    process.exit(2);
  }
  console.log("PSS / USS / RSS MiB by kind of mapping");
  for (const line of formatBreakdown(treeBreakdown(pid))) console.log(line);
  const own = treeOwnPages(pid);
  if (own !== null) console.log(`the tree's own pages, each counted once: ${mib(own)} MiB`);
}
