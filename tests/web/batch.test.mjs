// Standard input from the page: the text area, a chosen file and a dropped one, their
// output shown as text; a run asked for while another waits; the downloads.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { test } from "node:test";

import { atPrompt, banner, chord, ended, newPage, open, placeInPanel, session, type, waitForRow } from "./harness.mjs";

const shared = session();

// A page whose first run has ended.
async function afterARun() {
  const page = await newPage(shared);
  await open(page, shared.server.url, "?0");
  await ended(page);
  return page;
}

const output = (page) => page.textContent("#stdout");
const entries = `${banner}\n\nDec...:  1000\n00000011 11101000\n\nDec...:  -1\n11111111 11111111\n\nDec...:  `;

test("the text area's lines are the entries, the output shown as text", async () => {
  const page = await afterARun();
  await page.fill("#stdin", "1000\n-1");  // the last line without its line end still counts
  await page.click("#run-text");
  assert.equal(await ended(page), 0);
  assert.equal(await output(page), entries);
  await waitForRow(page, 3, "00000000 00000000");  // the screen keeps the last run's output
  await page.close();
});

// Text beyond ASCII takes more bytes than characters on its way in: a character of two
// bytes, one of three, a pair of UTF-16 units with no PC byte, each in its own entry.
test("the text area's characters beyond ASCII reach the program as PC bytes", async () => {
  const page = await afterARun();
  await page.fill("#stdin", "é 5\n€\n\u{1F600}\n1000");
  await page.click("#run-text");
  assert.equal(await ended(page), 0);
  assert.equal(await output(page), `${banner}\n\nDec...:  é 5\n00000000 00000000\n\nDec...:  ?\n00000000 00000000\n\n` +
                                   `Dec...:  ?\n00000000 00000000\n\nDec...:  1000\n00000011 11101000\n\nDec...:  `);
  await page.close();
});

test("a chosen file and a dropped file are read byte for byte", async () => {
  const page = await afterARun();
  await page.setInputFiles("#stdin-file", { name: "in.txt", mimeType: "text/plain", buffer: Buffer.from("1000\r\n-1\r\n") });
  assert.equal(await ended(page), 0);
  assert.equal(await output(page), entries);
  // A Unix text file: its lines never end an entry, so they run together.
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.items.add(new File(["1\n2\n"], "unix.txt"));
    document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction(() => document.querySelector("#stdout").textContent.startsWith("Quorvantile"));
  assert.equal(await ended(page), 0);
  assert.equal(await output(page), `${banner}\n\nDec...:  `);
  await page.close();
});

test("input is data: markup in it stays text", async () => {
  const page = await afterARun();
  await page.fill("#stdin", "<img src=x onerror=alert(1)>");
  await page.click("#run-text");
  await ended(page);
  assert.equal(await output(page), `${banner}\n\nDec...:  <img src=x onerror=alert(1)>\n00000000 00000000\n\nDec...:  `);
  assert.equal(await page.$$eval("#stdout *", (children) => children.length), 0);
  await page.close();
});

test("a run asked for while the prompt waits stops that program first", async () => {
  const page = await atPrompt(shared);
  await page.fill("#stdin", "7");
  await page.click("#run-text");
  await page.waitForFunction(() => document.querySelector("#stdout").textContent.includes("00000000 00000111"));
  assert.equal(await ended(page), 0);
  await page.close();
});

test("the printer's paper downloads as a text file with CR LF line ends", async () => {
  const page = await atPrompt(shared);
  await chord(page, ["Control", "p"]);
  await type(page, "5\r\r");
  assert.equal(await ended(page), 0);
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#printer-download")]);
  assert.equal(download.suggestedFilename(), "printer.txt");
  assert.equal(await readFile(await download.path(), "utf8"), "5\r\n00000000 00000101\r\n\r\nDec...:  \r\n");
  await page.close();
});

// 100,000 entries with fractions and exponents, 1.4 MB: long enough a run for a key pressed
// during it to arrive before its end. The last one, 9999.90625, rounds to 10000.
const hundredThousand = Array.from({ length: 100000 }, (_, i) => `${String(i).padStart(5, "0")}.0625E-1`).join("\n");
const lastOfTheHundredThousand = "Dec...:  99999.0625E-1\n00100111 00010000\n\nDec...:  ";

// Text put into the text area at once, as a paste puts it (filling types it, which takes
// long for this much).
const putInTextArea = (page, text) => page.$eval("#stdin", (area, t) => {
  area.value = t;
  area.dispatchEvent(new Event("input", { bubbles: true }));
}, text);

// A timer of the page's own, counting how often it fires while a run goes on: a batch that
// kept the page to itself would let it fire at most once, after the end.
const startTimer = (page) => page.evaluate(() => {
  window.timer = { firedWhileRunning: 0 };
  window.timer.id = setInterval(() => {
    if (document.body.dataset.state === "running") window.timer.firedWhileRunning++;
  }, 10);
});
const stopTimer = (page) => page.evaluate(() => {
  clearInterval(window.timer.id);
  return window.timer.firedWhileRunning;
});
const state = (page) => page.evaluate(() => document.body.dataset.state);

// Notes each time the output panel changes while the run still goes on.
const noteOutputWhileRunning = (page) => page.evaluate(() => {
  window.outputWhileRunning = 0;
  new MutationObserver(() => {
    if (document.body.dataset.state === "running" && document.getElementById("stdout").textContent) window.outputWhileRunning++;
  }).observe(document.getElementById("stdout"), { childList: true, characterData: true, subtree: true });
});

// A key that must come while a batch runs: the page's processor slowed down, as a slow
// phone's, so that the batch outlasts the moments the key takes to reach the page however
// fast the program has become.
const asOnASlowProcessor = async (page) => {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 20 });
  return () => cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
};

// The keys are pressed at once, not step by step: a batch never waits for them.
test("a page timer keeps firing through a 100,000-entry batch, whose output grows as it comes, and Ctrl+Break ends it", async () => {
  const page = await afterARun();
  await putInTextArea(page, hundredThousand);
  await asOnASlowProcessor(page);
  await startTimer(page);
  await noteOutputWhileRunning(page);
  await page.click("#run-text");
  await page.waitForFunction(() => window.outputWhileRunning > 0);
  await page.keyboard.press("Control+Pause");
  assert.equal(await ended(page), 0);
  const fired = await stopTimer(page);
  assert.ok(fired >= 3, `the timer fired ${fired} times while the batch ran`);
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#stdout-download")]);
  const all = await readFile(await download.path(), "utf8");
  assert.ok(all.endsWith("*Break*"), all.slice(-60));
  assert.ok(!all.includes(lastOfTheHundredThousand.replace(/\n/g, "\r\n")), "the break came before the end");
  await page.close();
});

test("Pause holds a batch and shows on the status line; the next key goes on to its end", async () => {
  const page = await afterARun();
  await putInTextArea(page, hundredThousand);
  const atFullSpeed = await asOnASlowProcessor(page);
  await page.click("#run-text");
  await page.keyboard.press("Pause");
  await page.waitForFunction(() => document.body.dataset.paused === "yes");
  assert.match(await page.textContent("#status"), /Paused/);
  assert.equal(await page.getAttribute("#paused", "class"), "indicator on");
  await page.waitForTimeout(200);  // what came before the pause is drawn
  const held = await page.textContent("#stdout");
  await page.waitForTimeout(300);
  assert.equal(await page.textContent("#stdout"), held);  // nothing more came meanwhile
  assert.equal(await state(page), "running");
  await atFullSpeed();
  await page.keyboard.press("a");
  assert.equal(await ended(page), 0);
  assert.doesNotMatch(await page.textContent("#status"), /Paused/);
  assert.match(await page.textContent("#stdout-note"), /^The last 300 of 300,002 lines/);
  const shown = await output(page);
  assert.ok(shown.endsWith(lastOfTheHundredThousand));
  assert.equal(shown.split("\n").length, 301, "the last 300 lines and the prompt after them");
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#stdout-download")]);
  assert.equal((await readFile(await download.path(), "utf8")).split("\r\n").length, 300003);  // every line
  await page.close();
});

const outputPlace = (page) => page.$eval("#stdout", placeInPanel);
const line = 24;  // px: a line of the panel's font, with its padding

test("the output panel shows a short output from its top and a long one at its end, as it comes and once it ends", async () => {
  const page = await afterARun();
  await page.fill("#stdin", "1000");
  await page.click("#run-text");
  assert.equal(await ended(page), 0);
  const short = await outputPlace(page);
  assert.ok(short.first >= 0 && short.first < line, `a short output begins at the top: ${JSON.stringify(short)}`);
  await putInTextArea(page, hundredThousand);
  const atFullSpeed = await asOnASlowProcessor(page);
  await noteOutputWhileRunning(page);
  await page.click("#run-text");
  await page.waitForFunction(() => window.outputWhileRunning > 0);
  const coming = await outputPlace(page);
  assert.equal(await state(page), "running");
  assert.ok(coming.last >= 0 && coming.last < line, `the last line is in view as output comes: ${JSON.stringify(coming)}`);
  assert.ok(coming.first < 0, "the output is longer than the panel");
  await atFullSpeed();
  assert.equal(await ended(page), 0);
  const done = await outputPlace(page);
  assert.ok(done.last >= 0 && done.last < line, `the last line is in view once it ends: ${JSON.stringify(done)}`);
  // Scrolled back by the user, the panel shows the next run's output at its end again.
  await page.click("#stdout");
  await page.keyboard.press("PageUp");
  await page.waitForFunction(`(${placeInPanel})(document.getElementById("stdout")).last < 0`);  // it scrolls smoothly
  await putInTextArea(page, "1\n".repeat(200));
  await page.click("#run-text");
  assert.equal(await ended(page), 0);
  const next = await outputPlace(page);
  assert.ok(next.last >= 0 && next.last < line, `the next run's last line is in view: ${JSON.stringify(next)}`);
  await page.close();
});

test("an input whose lines never end an entry says so on the status line", async () => {
  const page = await afterARun();
  await page.setInputFiles("#stdin-file", { name: "unix.txt", mimeType: "text/plain", buffer: Buffer.from("1000\n-1\n") });
  assert.equal(await ended(page), 0);
  assert.equal(await output(page), `${banner}\n\nDec...:  `);
  assert.match(await page.textContent("#status"), /ended with status 0\. Its standard input has no CR/);
  await page.setInputFiles("#stdin-file", { name: "dos.txt", mimeType: "text/plain", buffer: Buffer.from("1000\r\n") });
  assert.equal(await ended(page), 0);
  assert.doesNotMatch(await page.textContent("#status"), /CR/);
  await page.close();
});

test("the text area keeps its content across a reload", async () => {
  const page = await afterARun();
  await page.fill("#stdin", "1000\n-1\n<b>é</b>");
  await page.reload();
  await page.waitForFunction(() => document.body.dataset.state === "ended");
  assert.equal(await page.inputValue("#stdin"), "1000\n-1\n<b>é</b>");
  await page.close();
});
