// Standard input from the page: the text area, a chosen file and a dropped one, their
// output shown as text; a run asked for while another waits; the downloads.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { test } from "node:test";

import { atPrompt, banner, chord, ended, newPage, open, session, type, waitForRow } from "./harness.mjs";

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
