// The page's batch speed beside the native program's, in one run on one machine: the same
// entries (about 1 MB) from a file into a file for the native binary, and through the
// page's text area into its standard output panel for the page in headless Chromium. Each
// page is fresh (a context of its own, nothing compiled or cached) and runs the batch twice:
// its first run is a fresh page's, its second one of a page that has run before; then the
// page is opened again in the same context, as a visitor comes back, and its first run is
// the next visit's (what the browser kept of the first visit serves it). It prints
// the best native time, the median of each kind of page run and its ratio to the native
// time, and while each kind ran: the longest task the browser reported and the longest gap
// of a 10 ms timer.
// BUILD=asyncify has the page run its Asyncify build, as a browser without Promise
// Integration does.
//   node bench/web_batch_bench.mjs NATIVE_BINARY ENTRIES_FILE     (bench/web_batch_bench.sh sets it up)
import { spawnSync } from "node:child_process";
import { closeSync, openSync, readFileSync } from "node:fs";
import { performance } from "node:perf_hooks";

import { launch, serve } from "../tests/web/harness.mjs";

const [binary, entriesFile] = process.argv.slice(2);
const runs = Number(process.env.RUNS ?? 5);
const asyncify = process.env.BUILD === "asyncify";
const jsFlags = process.env.JS_FLAGS ?? "";
const input = readFileSync(entriesFile, "latin1");

function nativeMilliseconds() {
  const inFd = openSync(entriesFile, "r");
  const outFd = openSync("/dev/null", "w");
  const start = performance.now();
  const result = spawnSync(binary, [], { stdio: [inFd, outFd, "inherit"] });
  const took = performance.now() - start;
  closeSync(inFd);
  closeSync(outFd);
  if (result.status !== 0) throw new Error(`${binary} ended with status ${result.status}`);
  return took;
}

async function batchRun(page) {
  await page.evaluate((text) => { document.getElementById("stdin").value = text; }, input.replace(/\r\n/g, "\n"));
  // The text area lays out its megabyte once, as it would have when the user put it there.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await page.waitForTimeout(100);
  const measured = await page.evaluate(() => new Promise((resolve) => {
    const longTasks = [];
    new PerformanceObserver((list) => longTasks.push(...list.getEntries().map((e) => e.duration)))
      .observe({ type: "longtask" });
    let last = performance.now();
    let longestGap = 0;
    const timer = setInterval(() => {
      const now = performance.now();
      longestGap = Math.max(longestGap, now - last);
      last = now;
    }, 10);
    const start = performance.now();
    document.getElementById("run-text").click();
    new MutationObserver((changes, observer) => {
      if (document.body.dataset.state !== "ended") return;
      observer.disconnect();
      const took = performance.now() - start;
      clearInterval(timer);
      longestGap = Math.max(longestGap, performance.now() - last);  // a timer that never fired waited all along
      setTimeout(() => resolve({ took, longestGap, longestTask: Math.max(0, ...longTasks) }), 100);
    }).observe(document.body, { attributes: true, attributeFilter: ["data-state"] });
  }));
  const lines = await page.evaluate(() => document.getElementById("stdout-note").textContent);
  return { ...measured, lines };
}

async function opened(page, url) {
  await page.goto(`${url}?0`);
  await page.waitForFunction(() => document.body.dataset.state === "ended");
}

async function pageRuns(browser, url) {
  const page = await browser.newPage();
  // The page's other build of the program: the one a browser without Promise Integration runs.
  if (asyncify) await page.addInitScript(() => { delete WebAssembly.Suspending; });
  await opened(page, url);
  const fresh = await batchRun(page);
  const again = await batchRun(page);
  fresh.build = await page.evaluate(() => document.documentElement.dataset.program);
  // The same visitor comes back: within one session Chromium reuses the module it compiled,
  // with the code it optimized (given two seconds without new code, when it may also keep
  // that code with a module's own file).
  await page.waitForTimeout(3000);
  await opened(page, url);
  const next = await batchRun(page);
  await page.close();
  return { fresh, again, next };
}

const nativeTimes = [];
for (let i = 0; i < runs; i++) nativeTimes.push(nativeMilliseconds());
const browser = await launch(jsFlags ? [`--js-flags=${jsFlags}`] : []);
const server = await serve();
const fresh = [];
const again = [];
const next = [];
for (let i = 0; i < Math.max(3, runs); i++) {
  const each = await pageRuns(browser, server.url);
  fresh.push(each.fresh);
  again.push(each.again);
  next.push(each.next);
}
await browser.close();
await server.close();
for (let i = 0; i < runs; i++) nativeTimes.push(nativeMilliseconds());  // before and after: the machine is shared

const nativeBest = Math.min(...nativeTimes);
const median = (list) => {
  const sorted = [...list].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const fmt = (ms) => `${ms.toFixed(1)} ms`;
const times = (list) => list.map((r) => r.took.toFixed(0)).join(" ");
console.log(`entries: ${input.split("\r\n").length - 1} lines, ${input.length} bytes; ${fresh[0].lines}`);
console.log(`native program, best of ${nativeTimes.length}: ${fmt(nativeBest)}; the page ran its ${fresh[0].build} build` +
            (jsFlags ? `, the browser's engine with ${jsFlags}` : ""));
for (const [name, list] of [["fresh page", fresh], ["page run before", again], ["next visit's first run", next]]) {
  const middle = median(list.map((r) => r.took));
  console.log(`${name}, median of ${list.length}: ${fmt(middle)} = ${(middle / nativeBest).toFixed(2)} x native` +
              `   (runs: ${times(list)} ms)`);
  console.log(`  while it ran: longest task reported ${fmt(Math.max(...list.map((r) => r.longestTask)))}` +
              ` (tasks under 50 ms are not reported), longest gap of a 10 ms timer ${fmt(Math.max(...list.map((r) => r.longestGap)))}`);
}
