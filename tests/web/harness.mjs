// What the browser tests share: Debian's chromium driven by playwright-core, a server for
// the page's folder on the loopback interface, and the page read as a person reads it.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFile } from "node:fs/promises";
import http from "node:http";
import path from "node:path";
import { after, afterEach, before } from "node:test";
import { pathToFileURL } from "node:url";

import { chromium } from "playwright-core";

export const pageDir = process.env.VELMORIQUE_PAGE_DIR;
if (!pageDir) throw new Error("VELMORIQUE_PAGE_DIR names the built page's folder (tests/web/run.sh sets it)");

export const banner = "Quorvantile's Velmorique v1.0                           16-bit pattern";
export const colour = { yellow: "rgb(255, 255, 85)", brightWhite: "rgb(255, 255, 255)", lightGrey: "rgb(170, 170, 170)" };

function chromiumPath() {
  if (process.env.VELMORIQUE_CHROMIUM) return process.env.VELMORIQUE_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // not on PATH; try the next name
    }
  }
  throw new Error("no chromium on PATH (Debian: apt-get install chromium), or set VELMORIQUE_CHROMIUM");
}

// A fresh profile every launch; no network but the loopback server. More arguments for the
// browser come after the usual ones (the benchmarks' engine flags).
export function launch(moreArgs = []) {
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", ...moreArgs];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // root has no sandbox
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}

const contentTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
};

// The page's folder over HTTP on 127.0.0.1, on a port of the system's choosing; headers
// are sent with every file (a caching host's Cache-Control), types replace the usual
// Content-Type of a file name's ending (a host that knows no .wasm).
export async function serve(dir = pageDir, headers = {}, types = {}) {
  const root = path.resolve(dir);
  const server = http.createServer(async (request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    const file = path.resolve(root, "." + (name.endsWith("/") ? name + "index.html" : name));
    if (!file.startsWith(root + path.sep)) return response.writeHead(403).end();
    try {
      const body = await readFile(file);
      const type = types[path.extname(file)] ?? contentTypes[path.extname(file)] ?? "application/octet-stream";
      response.writeHead(200, { ...headers, "Content-Type": type });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    // Gone at once, open connections too, as when the network goes away.
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

// One browser and one loopback server for the tests of a file, closed after them. A test
// fails when a page of it threw.
export function session() {
  const shared = { browser: null, server: null, pageErrors: [] };
  before(async () => {
    shared.browser = await launch();
    shared.server = await serve();
  });
  afterEach(() => assert.deepEqual(shared.pageErrors.splice(0), [], "errors thrown in the page"));
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

// A page in a context of its own: options as for browser.newContext (a phone's viewport
// and touch screen, permissions).
export async function newPage(shared, options = {}) {
  const page = await shared.browser.newPage(options);
  page.on("pageerror", (error) => shared.pageErrors.push(error.message));
  return page;
}

export const phone = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
export const clipboard = { permissions: ["clipboard-read", "clipboard-write"] };

export const fileUrl = pathToFileURL(path.join(path.resolve(pageDir), "index.html")).href;

// Opens the page with a query string and waits until its run has started.
export async function open(page, base, query = "") {
  await page.goto(base + query);
  await page.waitForFunction(() => document.body.dataset.state);
}

// Notes, in the page, the time from the start of its navigation to the first moment the
// screen shows the text; read it with shownAt once it has appeared.
export function noteWhenShown(page, text) {
  return page.addInitScript((wanted) => {
    new MutationObserver(() => {
      if (window.shownAt === undefined && document.getElementById("rows")?.textContent.includes(wanted))
        window.shownAt = performance.now();
    }).observe(document, { subtree: true, childList: true, characterData: true });
  }, text);
}
export const shownAt = (page) => page.evaluate(() => Math.round(window.shownAt));

export function rows(page) {
  return page.$$eval("#rows > .row", (all) => all.map((row) => row.textContent.replace(/ +$/, "")));
}

export async function waitForRow(page, row, text) {
  try {
    await page.waitForFunction(([r, t]) => document.querySelectorAll("#rows > .row")[r - 1]?.textContent.replace(/ +$/, "") === t,
                               [row, text], { timeout: 5000 });
  } catch {
    throw new Error(`row ${row} never read ${JSON.stringify(text)}; the screen:\n${(await rows(page)).join("\n")}`);
  }
}

// A new page from the server, its program waiting at the prompt.
export async function atPrompt(shared, options = {}) {
  const page = await newPage(shared, options);
  await open(page, shared.server.url);
  await waitForRow(page, 3, "Dec...:");
  await idle(page);
  return page;
}

// Until the program has taken every key and waits again.
export function idle(page) {
  return page.waitForFunction(() => document.body.dataset.waiting === "yes" || document.body.dataset.state === "ended");
}

export function ended(page) {
  return page.waitForFunction(() => document.body.dataset.state === "ended").then(() => page.evaluate(() => Number(document.body.dataset.status)));
}

// A key chord like "Control+s" as separate steps: each key down, then each up in the order
// given (or reversed), waiting for the program after each.
export async function chord(page, keys, releaseOrder = [...keys].reverse()) {
  for (const key of keys) {
    await page.keyboard.down(key);
    await idle(page);
  }
  for (const key of releaseOrder) {
    await page.keyboard.up(key);
    await idle(page);
  }
}

// Each key pressed and released, the program idle after each; "\r" is Enter.
export async function type(page, text) {
  for (const ch of text) {
    await page.keyboard.press(ch === "\r" ? "Enter" : ch);
    await idle(page);
  }
}

// The computed colour of the glyph at a row and column (1-based), read off the page.
export function colourAt(page, row, column) {
  return page.evaluate(([r, c]) => {
    let at = 0;
    for (const span of document.querySelectorAll("#rows > .row")[r - 1].children) {
      at += [...span.textContent].length;
      if (at >= c) return getComputedStyle(span).color;
    }
    return null;
  }, [row, column]);
}

// What the screen reader's log has said, one line each.
export function spoken(page) {
  return page.$$eval("#spoken > p", (lines) => lines.map((line) => line.textContent));
}

// The rows kept above the screen, trailing blanks cut.
export function scrollback(page) {
  return page.$$eval("#scrollback .row", (all) => all.map((row) => row.textContent.replace(/ +$/, "")));
}

// Where a panel's first and last characters lie in its view: how far the first is below the
// view's top and the last above its bottom, negative when out of view. The panel holds text
// only, in one piece or in pieces appended one after another. Run in the page.
export function placeInPanel(panel) {
  const view = panel.getBoundingClientRect();
  const rect = (node, from) => {
    const range = document.createRange();
    range.setStart(node, from);
    range.setEnd(node, from + 1);
    return range.getBoundingClientRect();
  };
  const first = panel.firstChild, last = panel.lastChild;
  return { first: rect(first, 0).top - view.top, last: view.bottom - rect(last, last.length - 1).bottom };
}
