// Copy storms against the running program: a plan of distinct copies (texts, file lists, images), the
// clipboard owner tool that sets them at the planned times, and the comparison of what was copied with
// the rows and files of history.db. Shared by the storm journey and bench/storm.mjs.
import { spawn, execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { deflateSync, inflateSync } from "node:zlib";

import { waitFor } from "./harness.mjs";

export const BURST_MS = 100;
// Copies closer than the window minus this are one burst; farther than the window plus this stand alone.
// Between the two the outcome depends on scheduling and is not judged.
export const MARGIN_MS = 25;

/** A small deterministic generator, so that a failing plan can be made again from its seed. */
export function rng(seed) {
  let s = seed >>> 0 || 1;
  return () => {
    s ^= s << 13;
    s ^= s >>> 17;
    s ^= s << 5;
    return (s >>> 0) / 4294967296;
  };
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

/** An 8-bit RGBA PNG of the pixels (filter None on every row). */
export function encodePng(width, height, rgba) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++) rgba.copy(raw, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", ihdr),
    chunk("IDAT", deflateSync(raw)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

/** Decodes an 8-bit RGBA, non-interlaced PNG (what the program writes) into its pixels. */
export function decodePng(png) {
  if (png.length < 8 || png.readUInt32BE(0) !== 0x89504e47) throw new Error("not a PNG");
  let pos = 8;
  let width = 0, height = 0;
  const idat = [];
  while (pos + 8 <= png.length) {
    const len = png.readUInt32BE(pos);
    const type = png.toString("latin1", pos + 4, pos + 8);
    const data = png.subarray(pos + 8, pos + 8 + len);
    if (data.length !== len) throw new Error("truncated PNG");
    if (crc32(png.subarray(pos + 4, pos + 8 + len)) !== png.readUInt32BE(pos + 8 + len)) throw new Error("bad CRC");
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 6 || data[12] !== 0) throw new Error("not 8-bit RGBA");
    } else if (type === "IDAT") idat.push(data);
    else if (type === "IEND") break;
    pos += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * 4;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= 4 ? out[y * stride + x - 4] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= 4 && y > 0 ? out[(y - 1) * stride + x - 4] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (filter !== 0) throw new Error(`bad filter ${filter}`);
      out[y * stride + x] = v & 0xff;
    }
  }
  return { width, height, rgba: out };
}

const sha = (buf) => createHash("sha256").update(buf).digest("hex");
const imageKey = (w, h, rgba) => `i:${w}x${h}:${sha(rgba)}`;

const WORDS = ["Zwischenablage", "kopi", "naïve", "東京", "emoji 🙂", "tab\there", "quote \"x\"", "back\\slash", "línea"];

/** One copy: its kind, what goes on the clipboard (bytes) and the key its row must have. */
function makeCopy(index, kind, rand, tag) {
  if (kind === "text") {
    const words = Array.from({ length: 1 + Math.floor(rand() * 6) }, () => WORDS[Math.floor(rand() * WORDS.length)]);
    const text = `${tag} copy ${index}: ${words.join(rand() < 0.3 ? "\n" : " ")}`;
    return { index, kind, bytes: Buffer.from(text, "utf8"), key: `t:${text}` };
  }
  if (kind === "files") {
    const n = 1 + Math.floor(rand() * 3);
    const paths = Array.from({ length: n }, (_, k) => `/home/user/Storm ${tag}/file ${index}-${k} ü%.txt`);
    const uris = paths.map((p) => "file://" + p.split("/").map(encodeURIComponent).join("/"));
    return { index, kind, bytes: Buffer.from(uris.join("\r\n") + "\r\n"), key: `f:${JSON.stringify(paths)}` };
  }
  const width = 16 + Math.floor(rand() * 150), height = 12 + Math.floor(rand() * 100);
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < rgba.length; i++) rgba[i] = Math.floor(rand() * 256);
  rgba.writeUInt32BE(index, 0); // distinct even if the generator repeats
  return { index, kind, bytes: encodePng(width, height, rgba), key: imageKey(width, height, rgba) };
}

/**
 * A plan of count distinct copies. gapMs is a number or a function (index, rand) → gap before the next
 * copy. mix weighs the kinds: { text, files, image }.
 */
export function makePlan({ count, gapMs, seed = 1, mix = { text: 6, files: 2, image: 2 }, tag = "storm" }) {
  const rand = rng(seed);
  const kinds = Object.entries(mix).flatMap(([k, w]) => Array(w).fill(k));
  const copies = [];
  let at = 0;
  for (let i = 0; i < count; i++) {
    const copy = makeCopy(i, kinds[Math.floor(rand() * kinds.length)], rand, `${tag}-${seed}`);
    copy.plannedAt = at;
    copies.push(copy);
    at += typeof gapMs === "function" ? gapMs(i, rand) : gapMs;
  }
  return copies;
}

/**
 * Runs the clipboard owner tool with the plan on the desktop; resolves with the real time of each copy
 * (ms since the first) once the tool has served the last one for lingerMs.
 */
export async function runStorm(desktop, plan, { tool = process.env.VORNIC_CLIP_STORM, lingerMs = 1500, onCopy, onSpawn } = {}) {
  if (!tool) throw new Error("VORNIC_CLIP_STORM must name the clipboard owner tool");
  const child = spawn(tool, ["--linger-ms", String(lingerMs)], { env: desktop.env, stdio: ["pipe", "pipe", "pipe"] });
  onSpawn?.(child);
  const times = new Array(plan.length);
  const served = new Array(plan.length).fill(0);
  const firstServed = new Array(plan.length);
  let err = "";
  let buffered = "";
  child.stderr.on("data", (d) => (err += d));
  child.stdout.on("data", (d) => {
    buffered += d;
    let nl;
    while ((nl = buffered.indexOf("\n")) >= 0) {
      const line = buffered.slice(0, nl);
      buffered = buffered.slice(nl + 1);
      const m = line.match(/^copied (\d+) (\d+)$/);
      if (m) {
        times[+m[1]] = +m[2];
        onCopy?.(+m[1]);
      }
      const s = line.match(/^served (\d+) (\d+)$/);
      if (s) {
        served[+s[1]]++;
        firstServed[+s[1]] ??= +s[2];
      }
    }
  });
  const ended = new Promise((resolve) => child.on("exit", (code) => resolve(code)));
  child.stdin.end(plan.map((c) => `${c.plannedAt}\t${c.kind}\t${c.bytes.toString("hex")}\n`).join(""));
  const code = await ended;
  if (code !== 0) throw new Error(`vornic_clip_storm ended with ${code}: ${err}`);
  times.served = served;
  times.firstServed = firstServed;
  return times;
}

/** Rows of history.db through the sqlite3 program, as another reader of the file would see them. */
export function queryDb(dbPath, sql) {
  const out = execFileSync("sqlite3", ["-json", `file:${dbPath}?mode=ro`, sql], { encoding: "utf8", maxBuffer: 256 << 20 });
  return out.trim() ? JSON.parse(out) : [];
}

/**
 * Collects clips while a storm runs: every row seen is remembered by id with its key (trimming may remove
 * it later), so a storm longer than the item limit is still judged whole. Image rows are checked when seen:
 * both files exist and the full-size PNG decodes to the copied pixels.
 */
export class ClipCollector {
  constructor(dataDir) {
    this.dataDir = dataDir;
    this.dbPath = join(dataDir, "history.db");
    this.rows = new Map();
    this.lastId = 0;
  }

  poll() {
    const rows = queryDb(
      this.dbPath,
      `SELECT id, kind, text, image_file, thumb_file, width, height, byte_size FROM clips WHERE id > ${this.lastId} ORDER BY id`,
    );
    for (const r of rows) {
      // An image row is named only after its files are written; come back for it next time.
      if (r.kind === "image" && !r.image_file) break;
      this.rows.set(r.id, { id: r.id, kind: r.kind, key: this.keyOf(r) });
      this.lastId = r.id;
    }
    return this.rows.size;
  }

  keyOf(r) {
    if (r.kind === "text") return `t:${r.text}`;
    if (r.kind === "files") return `f:${r.text}`;
    try {
      const img = decodePng(readFileSync(join(this.dataDir, "images", r.image_file)));
      if (!existsSync(join(this.dataDir, "thumbs", r.thumb_file))) return `bad:no thumbnail for ${r.id}`;
      if (img.width !== r.width || img.height !== r.height || r.byte_size !== img.rgba.length)
        return `bad:sizes of ${r.id}`;
      return imageKey(img.width, img.height, img.rgba);
    } catch (e) {
      return `bad:${r.id}: ${e.message}`;
    }
  }
}

/**
 * Compares what was copied (plan and the real copy times) with the collected rows.
 *   expected   copies that stood alone longer than the burst window (with margin) and the last copy
 *   lost       expected copies with no row, of them
 *     unread   the reader never asked for the copy's data while it was on the clipboard (it came too late)
 *     dropped  the reader was given the copy's data and no row came of it
 *   doubled    copies with more than one row
 *   corrupted  rows that match no copy (bytes, pixels, sizes or files wrong)
 *   leaked     copies inside a burst (previous and next copy both sooner than the window minus margin)
 *              that got a row while the stand-alone copy before the burst was read in time (a read that comes
 *              late for that copy finds whatever the burst has put on the clipboard by then, which is no leak)
 *   readMs     from a stand-alone copy to the reader's first request for its data: median and 99th percentile
 */
export function judge(plan, times, collector) {
  const byKey = new Map(plan.map((c) => [c.key, c]));
  const rowsPerCopy = new Map();
  let corrupted = 0;
  const corruptedSamples = [];
  for (const row of collector.rows.values()) {
    const copy = byKey.get(row.key);
    if (!copy) {
      corrupted++;
      if (corruptedSamples.length < 5) corruptedSamples.push(row.key.slice(0, 120));
      continue;
    }
    rowsPerCopy.set(copy.index, (rowsPerCopy.get(copy.index) ?? 0) + 1);
  }
  let expected = 0, lost = 0, unread = 0, dropped = 0, doubled = 0, leaked = 0, bursts = 0;
  const lostSamples = [];
  const latencies = [];
  let lastStandAloneRead = true;
  for (let i = 0; i < plan.length; i++) {
    const gap = i + 1 < plan.length ? times[i + 1] - times[i] : Infinity;
    const prevGap = i > 0 ? times[i] - times[i - 1] : Infinity;
    const rows = rowsPerCopy.get(i) ?? 0;
    if (rows > 1) doubled++;
    if (gap > BURST_MS + MARGIN_MS) {
      expected++;
      lastStandAloneRead = times.served ? times.served[i] > 0 : true;
      if (times.firstServed?.[i] !== undefined) latencies.push(times.firstServed[i] - times[i]);
      if (rows === 0) {
        lost++;
        if (times.served?.[i]) dropped++;
        else unread++;
        if (lostSamples.length < 5) lostSamples.push(`#${i} ${plan[i].kind} gap ${gap} served ${times.served?.[i]}`);
      }
    } else if (gap < BURST_MS - MARGIN_MS && prevGap < BURST_MS - MARGIN_MS) {
      bursts++;
      if (rows > 0 && lastStandAloneRead) leaked++;
    }
  }
  return {
    copies: plan.length,
    expected,
    recorded: collector.rows.size,
    lost,
    unread,
    dropped,
    doubled,
    corrupted,
    inBurst: bursts,
    leaked,
    readMs: percentiles(latencies),
    lostSamples,
    corruptedSamples,
  };
}

function percentiles(values) {
  if (!values.length) return { p50: null, p99: null };
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { p50: at(0.5), p99: at(0.99) };
}

/** Waits until the program has caught up with the storm: the newest copy has its row. */
export async function waitCaughtUp(collector, plan, { timeout = 20000 } = {}) {
  const last = plan[plan.length - 1].key;
  await waitFor(
    () => {
      collector.poll();
      for (const r of collector.rows.values()) if (r.key === last) return true;
      return false;
    },
    { timeout, interval: 100, what: "the last copy to become a clip" },
  );
}
