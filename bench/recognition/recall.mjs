#!/usr/bin/env node
// Word recall and latency of the program's text recognition on screens, not scans.
//   node bench/recognition/recall.mjs [--per N] [--dir DIR] [--tool PATH] [--only CATEGORY]
//                                     [--languages ind,eng] [--missed] [--compare PATH]
// It renders the test set with headless Chromium (bench/recognition/screens.mjs): every category at
// 1x and at 1.5 scale, N screens each (default 4), QR codes made by qrencode inside pages, and ten
// 1080p screens for the latency of a full screenshot. Then it reads every PNG with vornic_recognize
// (default build/dev/bench/vornic_recognize) and prints, per category and scale, the share of the
// words of five letters or more that are in the recognised text, the share of QR codes read exactly,
// and the milliseconds per screen. The screens stay in DIR (default a fresh folder in /tmp).
// --compare PATH reads the same screens with a second build's vornic_recognize as well, right after the
// first, and prints its table after the first's: a before and after in one run.
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { cpus, tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import {
  CATEGORY_NAMES,
  longWords,
  qrHtml,
  qrPayloads,
  screenHtml,
} from "./screens.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const require = createRequire(join(root, "ui/package.json"));
const { chromium } = require("playwright-core");

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 ? args[i + 1] : fallback;
};
const per = Number(opt("per", "4"));
const dir = opt("dir", "") || mkdtempSync(join(tmpdir(), "vornic-screens-"));
const tool = opt("tool", join(root, "build/dev/bench/vornic_recognize"));
const only = opt("only", "");
const languages = opt("languages", "");
const compare = opt("compare", "");
mkdirSync(dir, { recursive: true });

/** @type {{file: string, group: string, scale: number, words?: string[], code?: string}[]} */
const screens = [];

const browser = await chromium.launch({
  executablePath: process.env.VORNIC_CHROMIUM ?? "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--font-render-hinting=none"],
  headless: true,
});

async function shoot(
  html,
  name,
  group,
  { scale = 1, width = 1280, height = 800 } = {},
) {
  const context = await browser.newContext({
    viewport: { width, height },
    deviceScaleFactor: scale,
  });
  const page = await context.newPage();
  await page.setContent(html, { waitUntil: "load" });
  // The words of the texts wholly on the screen.
  const text = await page.$$eval(".t", (els) =>
    els
      .filter((e) => {
        const r = e.getBoundingClientRect();
        return r.bottom <= innerHeight && r.right <= innerWidth && r.width > 0;
      })
      .map((e) => e.textContent)
      .join("\n"),
  );
  const file = join(dir, `${name}.png`);
  await page.screenshot({ path: file });
  await context.close();
  screens.push({ file, group, scale, words: [...new Set(longWords(text))] });
}

for (const category of CATEGORY_NAMES) {
  if (only && only !== category) continue;
  for (const scale of [1, 1.5])
    for (let seed = 1; seed <= per; seed++)
      await shoot(
        screenHtml(category, seed),
        `${category}-${scale}x-${seed}`,
        category,
        { scale },
      );
}
if (!only || only === "qr") {
  qrPayloads().forEach((payload, i) => {
    const png = execFileSync("qrencode", [
      "-o",
      "-",
      "-s",
      "1",
      "-m",
      "4",
      payload,
    ]);
    screens.push({
      file: "",
      group: "qr",
      scale: 1,
      code: payload,
      html: qrHtml(png.toString("base64"), i),
    });
  });
  for (const s of screens.filter((x) => x.group === "qr" && !x.file)) {
    const name = `qr-${screens.indexOf(s)}`;
    const before = screens.length;
    await shoot(s.html, name, "qr-page");
    const shot = screens.splice(before, 1)[0];
    s.file = shot.file;
    delete s.html;
  }
}
if (!only || only === "1080p") {
  for (let seed = 1; seed <= 10; seed++) {
    const category = ["dark-cards", "chrome", "colour", "plain-light", "small"][
      seed % 5
    ];
    await shoot(screenHtml(category, 100 + seed), `1080p-${seed}`, "1080p", {
      width: 1920,
      height: 1080,
    });
  }
}
await browser.close();
writeFileSync(join(dir, "screens.json"), JSON.stringify(screens, null, 1));

// One recogniser for all screens, as the program's worker has; with --compare, the second tool reads
// them right after the first.
async function recognise(path) {
  const results = new Map();
  await new Promise((done, failed) => {
    const files = screens.map((s) => s.file);
    const child = spawn(
      path,
      languages ? ["--languages", languages, ...files] : files,
      {
        stdio: ["ignore", "pipe", "inherit"],
      },
    );
    let rest = "";
    child.stdout.on("data", (chunk) => {
      rest += chunk;
      let at;
      while ((at = rest.indexOf("\n")) >= 0) {
        const line = JSON.parse(rest.slice(0, at));
        rest = rest.slice(at + 1);
        results.set(line.file, line);
      }
    });
    child.on("error", failed);
    child.on("close", () => done(undefined));
  });
  return { results };
}
const tools = [];
for (const path of [tool, ...(compare ? [compare] : [])])
  tools.push(await recognise(path));

const pct = (a, b) => (b === 0 ? "-" : `${((100 * a) / b).toFixed(1)} %`);
const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length
    ? s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)]
    : NaN;
};
console.log(`screens in ${dir}; ${cpus().length} processors`);
tools.forEach(({ results }, index) => {
  if (tools.length > 1) console.log(index === 0 ? tool : compare);
  console.log(
    "group          scale  screens  words  found  recall    ms p50   ms p95",
  );
  const groups = [...new Set(screens.map((s) => `${s.group}|${s.scale}`))];
  const missed = [];
  for (const key of groups) {
    const [group, scale] = key.split("|");
    const mine = screens.filter(
      (s) => s.group === group && String(s.scale) === scale,
    );
    let words = 0;
    let found = 0;
    const ms = [];
    for (const s of mine) {
      const r = results.get(s.file) ?? {};
      if (r.ms !== undefined) ms.push(r.ms);
      if (s.code !== undefined) {
        words += 1;
        if ((r.codes ?? []).includes(s.code)) found += 1;
        else missed.push(`${group}: code ${s.code}`);
        continue;
      }
      const read = new Set(longWords(r.text ?? ""));
      for (const w of s.words ?? []) {
        words += 1;
        if (read.has(w)) found += 1;
        else missed.push(`${group} ${scale}x: ${w}`);
      }
    }
    console.log(
      `${group.padEnd(14)} ${scale.padStart(5)}  ${String(mine.length).padStart(7)}  ${String(words).padStart(5)}  ${String(
        found,
      ).padStart(
        5,
      )}  ${pct(found, words).padStart(7)}  ${quantile(ms, 0.5).toFixed(0).padStart(7)}  ${quantile(
        ms,
        0.95,
      )
        .toFixed(0)
        .padStart(7)}`,
    );
  }
  if (args.includes("--missed"))
    for (const m of missed) console.log(`missed ${m}`);
});
