// The three page documents: their head, their policy, the assets they pull in.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { launch, openPage, serveDist } from "./harness.mjs";

let server, browser, context;
before(async () => {
  server = await serveDist();
  browser = await launch();
  context = await browser.newContext();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

const PAGES = [
  { name: "popup", title: "Vornic", icons: true },
  { name: "settings", title: "Vornic: Settings", icons: false },
  { name: "overlay", title: "Vornic capture", icons: true },
];

describe("page documents", () => {
  for (const { name, title, icons } of PAGES) {
    it(`${name}.html is put together as the shell expects`, async () => {
      const { page, pageErrors } = await openPage(context, server.origin, name);
      const head = await page.evaluate(() => ({
        lang: document.documentElement.lang,
        charset: document.characterSet,
        viewport: document.querySelector('meta[name="viewport"]')?.getAttribute("content"),
        csp: document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.getAttribute("content"),
        title: document.title,
        root: !!document.getElementById("root"),
        entry: [...document.querySelectorAll('script[type="module"]')].map((s) => s.getAttribute("src")),
        preload: [...document.querySelectorAll('link[rel="modulepreload"]')].map((l) => l.getAttribute("href")),
        styles: [...document.querySelectorAll('link[rel="stylesheet"]')].map((l) => l.getAttribute("href")),
        inline: [...document.querySelectorAll("script:not([src])")].length,
      }));
      assert.equal(head.lang, "id");
      assert.equal(head.charset, "UTF-8");
      assert.equal(head.viewport, "width=device-width, initial-scale=1.0");
      assert.equal(head.title, title);
      assert.ok(head.root);
      assert.equal(head.inline, 0, "no inline scripts");
      assert.match(head.entry.join(), new RegExp(`^/assets/${name}-[\\w-]+\\.js$`));
      assert.ok(
        head.preload.some((h) => /\/ipc-[\w-]+\.js$/.test(h)),
        "shared module preloaded",
      );
      assert.equal(
        head.preload.some((h) => /\/icons-[\w-]+\.js$/.test(h)),
        icons,
        "icon module only where used",
      );
      assert.match(head.styles[0], /\/ipc-[\w-]+\.css$/, "shared stylesheet comes first");
      for (const rule of [
        "default-src 'self'",
        "script-src 'self'",
        "style-src 'self' 'unsafe-inline'",
        "img-src 'self' vornic: http://vornic.localhost https://vornic.localhost blob: data:",
        "font-src 'self'",
      ]) {
        assert.ok(head.csp.includes(rule), `policy holds ${rule}`);
      }
      assert.deepEqual(pageErrors, []);
    });
  }

  it("loads the five font faces from the page's own origin", async () => {
    const { page } = await openPage(context, server.origin, "settings");
    const faces = await page.evaluate(async () => {
      const wanted = [
        "500 14px Archivo",
        "700 14px Archivo",
        "800 14px Archivo",
        "400 14px 'Space Mono'",
        "700 14px 'Space Mono'",
      ];
      await Promise.all(wanted.map((f) => document.fonts.load(f)));
      return [...document.fonts]
        .filter((f) => f.status === "loaded")
        .map((f) => `${f.family.replace(/"/g, "")} ${f.weight} ${f.display}`)
        .sort();
    });
    assert.deepEqual(faces, [
      "Archivo 500 swap",
      "Archivo 700 swap",
      "Archivo 800 swap",
      "Space Mono 400 swap",
      "Space Mono 700 swap",
    ]);
  });

  it("refuses scripts and fonts from elsewhere", async () => {
    const { page } = await openPage(context, server.origin, "popup");
    const blocked = await page.evaluate(async () => {
      const violations = [];
      document.addEventListener("securitypolicyviolation", (e) => violations.push(e.effectiveDirective));
      const s = document.createElement("script");
      s.textContent = "window.__inline = 1";
      document.head.append(s);
      const f = new FontFace("Other", "url(http://localhost:1/x.woff2)");
      await f.load().catch(() => {});
      await new Promise((r) => setTimeout(r, 50));
      return { inlineRan: "__inline" in window, violations: [...new Set(violations)].sort() };
    });
    assert.equal(blocked.inlineRan, false);
    assert.deepEqual(blocked.violations, ["font-src", "script-src-elem"]);
  });
});
