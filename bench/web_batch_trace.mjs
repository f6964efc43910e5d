// Where the page's time goes in a batch: one fresh page runs the entries from its text area
// twice, as web_batch_bench.mjs does, each run under Chromium's trace, and for each run it
// prints the main thread's time by kind of task (the program's slices, timers, frames), the
// layouts, style recalcs and paints in it, and the longest tasks.
// The trace leaves out devtools.timeline: its "Layout" event counts every layout object of
// the frame before each layout of the whole page, which with megabytes in the text area takes
// far longer than the layout itself (50 ms against 1 ms at 10^6 entries); blink's own
// LocalFrameView::performLayout times the layout alone.
//   node bench/web_batch_trace.mjs ENTRIES_FILE     (bench/web_batch_bench.sh with TRACE=1 sets it up)
import { readFileSync } from "node:fs";

import { launch, serve } from "../tests/web/harness.mjs";

const [entriesFile] = process.argv.slice(2);
const asyncify = process.env.BUILD === "asyncify";
const input = readFileSync(entriesFile, "latin1").replace(/\r\n/g, "\n");
const categories = ["blink", "benchmark", "toplevel", "v8.execute", "blink.user_timing"];

async function tracedRun(page) {
  await page.evaluate((text) => { document.getElementById("stdin").value = text; }, input);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await page.waitForTimeout(100);
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on("Tracing.dataCollected", (e) => events.push(...e.value));
  await cdp.send("Tracing.start", { traceConfig: { includedCategories: categories }, transferMode: "ReportEvents" });
  await page.evaluate(() => new Promise((resolve) => {
    performance.mark("batch-start");
    document.getElementById("run-text").click();
    new MutationObserver((changes, observer) => {
      if (document.body.dataset.state !== "ended") return;
      observer.disconnect();
      performance.mark("batch-end");
      setTimeout(resolve, 100);
    }).observe(document.body, { attributes: true, attributeFilter: ["data-state"] });
  }));
  const complete = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve));
  await cdp.send("Tracing.end");
  await complete;
  await cdp.detach();
  return events;
}

// The outermost events of a name on the page's main thread, within the run.
function summary(events) {
  const mainThreads = new Set(events.filter((e) => e.name === "thread_name" && e.args.name === "CrRendererMain")
                                    .map((e) => `${e.pid}:${e.tid}`));
  const mark = (name) => events.find((e) => e.name === name && e.cat.includes("user_timing")).ts;
  const start = mark("batch-start");
  const end = mark("batch-end");
  const main = events.filter((e) => e.ph === "X" && mainThreads.has(`${e.pid}:${e.tid}`) && e.ts + e.dur > start && e.ts < end);
  const outermost = (name) => {
    const list = main.filter((e) => e.name === name);
    return list.filter((e) => !list.some((o) => o !== e && o.ts <= e.ts && o.ts + o.dur >= e.ts + e.dur));
  };
  const within = (task) => (e) => e.ts >= task.ts && e.ts + e.dur <= task.ts + task.dur;
  const tasks = outermost("ThreadControllerImpl::RunTask").map((task) => {
    const inside = main.filter((e) => e !== task && within(task)(e) && e.name !== "ThreadControllerImpl::RunTask")
                       .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
    return { task, kind: kindOf(inside) };
  });
  const total = (list) => list.reduce((sum, e) => sum + e.dur, 0) / 1000;
  const byKind = {};
  for (const { task, kind } of tasks) byKind[kind] = (byKind[kind] ?? 0) + task.dur / 1000;
  const parts = {
    layout: "LocalFrameView::performLayout", style: "UpdateLayoutTree", paint: "LocalFrameView::RunPaintLifecyclePhase",
    "animation frame callbacks": "FrameRequestCallbackCollection::ExecuteFrameCallbacks", commit: "ProxyMain::BeginMainFrame::commit",
  };
  const longest = [...tasks].sort((a, b) => b.task.dur - a.task.dur).slice(0, 3);
  return {
    took: (end - start) / 1000,
    busy: total(tasks.map((t) => t.task)),
    byKind,
    parts: Object.fromEntries(Object.entries(parts).map(([label, name]) => {
      const list = outermost(name);
      return [label, { count: list.length, ms: total(list), longest: Math.max(0, ...list.map((e) => e.dur)) / 1000 }];
    })),
    longest: longest.map(({ task, kind }) => ({ at: (task.ts - start) / 1000, ms: task.dur / 1000, kind,
                                                layout: total(outermost("LocalFrameView::performLayout").filter(within(task))) })),
  };
}
function kindOf(inside) {
  const names = inside.map((e) => e.name);
  if (names.includes("ProxyMain::BeginMainFrame")) return "frames";
  if (names.includes("MessagePort::Accept")) return "the program's slices (a message)";
  if (names.includes("TimerBase::run")) return "timers (the run's start among them)";
  if (names.some((n) => n.startsWith("Document::UpdateStyleAndLayout"))) return "layout on its own";
  return "other";
}

const browser = await launch();
const server = await serve();
const page = await browser.newPage();
if (asyncify) await page.addInitScript(() => { delete WebAssembly.Suspending; });
await page.goto(`${server.url}?0`);
await page.waitForFunction(() => document.body.dataset.state === "ended");
const fmt = (ms) => `${ms.toFixed(1)} ms`;
console.log(`entries: ${input.split("\n").length - 1} lines, ${input.length} characters in the text area`);
for (const name of ["fresh page", "page run before"]) {
  const s = summary(await tracedRun(page));
  console.log(`${name}: the run ${fmt(s.took)}, the main thread busy ${fmt(s.busy)} of it`);
  for (const [kind, ms] of Object.entries(s.byKind).sort((a, b) => b[1] - a[1])) console.log(`  ${kind}: ${fmt(ms)}`);
  for (const [label, { count, ms, longest }] of Object.entries(s.parts))
    console.log(`  ${label}: ${count} taking ${fmt(ms)}, the longest ${fmt(longest)}`);
  console.log(`  longest tasks: ${s.longest.map((t) => `${fmt(t.ms)} at ${fmt(t.at)} (${t.kind}; layout ${fmt(t.layout)})`).join(", ")}`);
}
await browser.close();
await server.close();
