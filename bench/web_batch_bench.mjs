// The page's batch speed beside the native program's, in one run on one machine: the same
// entries (about 1 MB) from a file into a file for the native binary, and through the
// page's text area into its standard output panel for the page in headless Chromium. It
// prints the best time of each and their ratio, the first run in a fresh page as well,
// and while the page ran: the longest task the browser reported and the longest gap of a
// 10 ms timer.
//   node bench/web_batch_bench.mjs NATIVE_BINARY ENTRIES_FILE     (bench/web_batch_bench.sh sets it up)
import { spawnSync } from "node:child_process";
import { closeSync, openSync, readFileSync } from "node:fs";
import { performance } from "node:perf_hooks";

import { launch, serve } from "../tests/web/harness.mjs";

const [binary, entriesFile] = process.argv.slice(2);
const runs = Number(process.env.RUNS ?? 5);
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

async function pageRun(browser, url) {
  const page = await browser.newPage();
  await page.goto(`${url}?0`);
  await page.waitForFunction(() => document.body.dataset.state === "ended");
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
      setTimeout(() => resolve({ took, longestGap, longestTask: Math.max(0, ...longTasks) }), 100);
    }).observe(document.body, { attributes: true, attributeFilter: ["data-state"] });
  }));
  const lines = await page.evaluate(() => document.getElementById("stdout-note").textContent);
  await page.close();
  return { ...measured, lines };
}

const nativeTimes = [];
for (let i = 0; i < runs; i++) nativeTimes.push(nativeMilliseconds());
const browser = await launch();
const server = await serve();
const pageRuns = [];
for (let i = 0; i < Math.max(3, Math.ceil(runs / 2)); i++) pageRuns.push(await pageRun(browser, server.url));
await browser.close();
await server.close();
for (let i = 0; i < runs; i++) nativeTimes.push(nativeMilliseconds());  // before and after: the machine is shared

const nativeBest = Math.min(...nativeTimes);
const pageBest = Math.min(...pageRuns.map((r) => r.took));
const fmt = (ms) => `${ms.toFixed(1)} ms`;
console.log(`entries: ${input.split("\r\n").length - 1} lines, ${input.length} bytes; ${pageRuns[0].lines}`);
console.log(`native program, best of ${nativeTimes.length}: ${fmt(nativeBest)}`);
console.log(`page, best of ${pageRuns.length} fresh pages: ${fmt(pageBest)}   first: ${fmt(pageRuns[0].took)}`);
console.log(`page / native: best ${(pageBest / nativeBest).toFixed(2)}   first ${(pageRuns[0].took / nativeBest).toFixed(2)}`);
console.log(`while the page ran: longest task reported ${fmt(Math.max(...pageRuns.map((r) => r.longestTask)))}` +
            ` (tasks under 50 ms are not reported), longest gap of a 10 ms timer ${fmt(Math.max(...pageRuns.map((r) => r.longestGap)))}`);
