// The screen between and around runs: the status line's indicators, a new run on a fresh
// line, the scrollback above the screen, and the cursor once a run has ended.
import assert from "node:assert/strict";
import { test } from "node:test";

import { atPrompt, banner, chord, clipboard, ended, idle, rows, scrollback, session, type, waitForRow } from "./harness.mjs";

const shared = session();

const status = (page) => page.textContent("#status");
const lit = (page, id) => page.$eval(`#${id}`, (indicator) => indicator.classList.contains("on"));

test("the status line shows the pause and the printer echo while they hold", async () => {
  const page = await atPrompt(shared);
  assert.doesNotMatch(await status(page), /Paused|Printer echo/);
  await chord(page, ["Control", "p"]);
  assert.match(await status(page), /Printer echo is on/);
  assert.deepEqual([await lit(page, "echo"), await lit(page, "paused")], [true, false]);
  await chord(page, ["Pause"]);
  assert.match(await status(page), /Paused: the next key goes on\. Printer echo is on\./);
  assert.deepEqual([await lit(page, "echo"), await lit(page, "paused")], [true, true]);
  await type(page, "a");  // ends the pause
  assert.doesNotMatch(await status(page), /Paused/);
  await chord(page, ["Control", "p"]);
  assert.doesNotMatch(await status(page), /Paused|Printer echo/);
  assert.deepEqual([await lit(page, "echo"), await lit(page, "paused")], [false, false]);
  await page.close();
});

test("a run asked for while the last one waits at its prompt starts on a fresh line", async () => {
  const page = await atPrompt(shared);
  await type(page, "12");
  await page.fill("#command", "5");
  await page.click("#start");
  assert.equal(await ended(page), 0);
  assert.deepEqual((await rows(page)).slice(0, 7), [banner, "", "Dec...:  12", banner, "", "00000000 00000101", ""]);
  await page.close();
});

test("rows scrolled off the top stay above the screen, over a thousand, across runs", async () => {
  const page = await atPrompt(shared, clipboard);
  await page.evaluate((t) => navigator.clipboard.writeText(t), "1\n".repeat(400));
  await page.keyboard.press("Control+v");
  // 400 entries of three rows each, typed: the program waits again once the paste is done.
  await page.waitForFunction(() => document.querySelectorAll("#scrollback .row").length >= 1150 && document.body.dataset.waiting === "yes");
  const kept = await scrollback(page);
  assert.ok(kept.length >= 1000, `${kept.length} rows kept`);
  assert.deepEqual(kept.slice(0, 6), [banner, "", "Dec...:  1", "00000000 00000001", "", "Dec...:  1"]);
  await type(page, "\r");
  assert.equal(await ended(page), 0);
  await page.keyboard.press("Enter");  // runs again, below
  await waitForRow(page, 24, "Dec...:");
  assert.equal((await rows(page))[21], banner);
  await idle(page);
  assert.deepEqual((await scrollback(page)).slice(0, kept.length), kept);

  // Shift+PgUp and Shift+PgDn scroll it; a key for the program comes back to the screen.
  const top = () => page.$eval("#frame", (f) => f.scrollTop);
  const bottom = await top();
  await page.keyboard.press("Shift+PageUp");
  assert.ok(await top() < bottom, "scrolled back");
  await page.keyboard.press("Shift+PageDown");
  assert.equal(await top(), bottom);
  await page.keyboard.press("Shift+PageUp");
  await type(page, "7");
  await page.waitForFunction((b) => document.getElementById("frame").scrollTop >= b - 1, bottom);
  await page.close();
});

test("the cursor blinks while the program runs and stands still once it has ended", async () => {
  const page = await atPrompt(shared);
  const blinking = () => page.$eval("#cursor", (c) => getComputedStyle(c).animationName !== "none");
  assert.equal(await blinking(), true);
  // Its blink leaves the page's style alone: a blink the page itself animates restyles the
  // cursor at every frame, some forty times in this wait, and keeps the page's main thread
  // busy as long as the program waits, and between the slices of a batch.
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  const restyles = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "RecalcStyleCount").value;
  const blinkTime = () => page.$eval("#cursor", (c) => c.getAnimations()[0].currentTime);
  const [from, before] = [await blinkTime(), await restyles()];
  await page.waitForTimeout(600);  // a blink and more
  const [restyled, to] = [await restyles() - before, await blinkTime()];
  assert.ok(to > from, "the blink goes on");
  assert.ok(restyled < 10, `the page was restyled ${restyled} times while the cursor blinked`);
  await type(page, "\r");
  assert.equal(await ended(page), 0);
  assert.equal(await blinking(), false);
  await page.close();
});
