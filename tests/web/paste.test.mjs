// Paste as typed keys (Ctrl+V, Shift+Insert, the context menu anywhere on the screen), a
// break that ends a paste still being typed, and copy without the rows' trailing blanks.
import assert from "node:assert/strict";
import { test } from "node:test";

import { atPrompt, banner, chord, clipboard, ended, idle, newPage, open, rows, session, spoken, type, waitForRow } from "./harness.mjs";

const shared = session();

const putOnClipboard = (page, text) => page.evaluate((t) => navigator.clipboard.writeText(t), text);

test("Ctrl+V and Shift+Insert type the pasted lines as entries", async () => {
  const pastes = [
    { keys: "Control+v", text: "1000\r\n2000" },
    { keys: "Shift+Insert", text: "1000\n2000" },
  ];
  for (const p of pastes) {
    const page = await atPrompt(shared, clipboard);
    await putOnClipboard(page, p.text);
    await page.keyboard.press(p.keys);
    await waitForRow(page, 6, "Dec...:  2000");  // the last line waits for its Enter
    await idle(page);
    await type(page, "\r");
    await waitForRow(page, 7, "00000111 11010000");
    assert.deepEqual((await rows(page)).slice(2, 7),
                     ["Dec...:  1000", "00000011 11101000", "", "Dec...:  2000", "00000111 11010000"], p.keys);
    await page.close();
  }
});

test("a pasted character without a code page 437 byte beeps, as a typed one does", async () => {
  const page = await atPrompt(shared, clipboard);
  await putOnClipboard(page, "1€2\r\n");
  await page.keyboard.press("Control+v");
  await waitForRow(page, 4, "00000000 00001100");
  assert.equal(await page.getAttribute("#screen", "data-beeps"), "1");
  await page.close();
});

test("the context menu anywhere on the screen offers to paste, and to copy the selection", async () => {
  const page = await atPrompt(shared);
  const box = await page.$eval("#screen", (s) => s.getBoundingClientRect().toJSON());
  await page.evaluate(() => {
    window.menuOver = null;
    document.addEventListener("contextmenu", (e) => { window.menuOver = e.target.id; });
  });
  await page.mouse.click(box.x + box.width * 0.8, box.y + box.height * 0.8, { button: "right" });
  // Chromium offers Paste over an editable element: the keyboard's text area lies there.
  assert.equal(await page.evaluate(() => window.menuOver), "keyboard");
  // Choosing Paste: the browser's paste event on that text area.
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData("text/plain", "7\r\n");
    document.getElementById("keyboard").dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  });
  await waitForRow(page, 4, "00000000 00000111");
  assert.equal(await page.inputValue("#keyboard"), "");

  // With screen text selected, the text area holds it selected, so the menu offers Copy.
  await page.evaluate(() => {
    const range = document.createRange();
    range.selectNodeContents(document.querySelectorAll("#rows > .row")[3]);
    window.getSelection().removeAllRanges();
    window.getSelection().addRange(range);
  });
  await page.mouse.click(box.x + 10, box.y + 10, { button: "right" });
  const offered = await page.$eval("#keyboard", (k) => k.value.slice(k.selectionStart, k.selectionEnd));
  assert.equal(offered, "00000000 00000111");
  await page.close();
});

test("Ctrl+Break ends a paste still being typed, and nothing pasted answers the key wait", async () => {
  const page = await atPrompt(shared, clipboard);
  await putOnClipboard(page, "7\n".repeat(30000));
  await page.keyboard.press("Control+v");
  await page.waitForFunction(() => document.querySelectorAll("#scrollback .row").length > 20);
  await page.keyboard.press("Control+Pause");  // at once: the program never waits for a key meanwhile
  await page.waitForFunction(() => document.querySelector("#rows").textContent.includes("Press any key to return to system"));
  await idle(page);
  assert.equal(await page.evaluate(() => document.body.dataset.state), "running");  // still waiting for its key
  const summary = (await spoken(page)).find((line) => / entries typed/.test(line));
  const typed = Number(summary.match(/^([\d,]+) entries typed/)[1].replace(/,/g, ""));
  assert.ok(typed > 0 && typed < 30000, summary);
  const [broken, waitLine] = (await spoken(page)).slice(-2);
  assert.match(broken, /\*Break\*$/);  // where the break came: inside an entry or between two
  assert.equal(waitLine, "Press any key to return to system");
  await type(page, "x");
  assert.equal(await ended(page), 0);
  await page.close();
});

test("copy leaves out the rows' trailing blanks, and Ctrl+C breaks once the selection is copied", async () => {
  const page = await atPrompt(shared, clipboard);
  await type(page, "5\r");
  await waitForRow(page, 4, "00000000 00000101");
  // Selected with the mouse, from the first row's start down past the result's end.
  const [from, to] = await page.$$eval("#rows > .row", (all) => [all[0], all[3]].map((row) => row.getBoundingClientRect().toJSON()));
  await page.mouse.move(from.x + 1, from.y + 2);
  await page.mouse.down();
  await page.mouse.move(to.x + to.width - 2, to.y + to.height / 2, { steps: 4 });
  await page.mouse.up();
  await page.keyboard.press("Control+c");
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), `${banner}\n\nDec...:  5\n00000000 00000101`);
  assert.equal(await page.evaluate(() => window.getSelection().isCollapsed), true);
  assert.equal((await rows(page))[5], "Dec...:");  // the copy was no break
  await chord(page, ["Control", "c"]);
  await waitForRow(page, 6, "Dec...:  *Break*");
  await page.close();
});

test("a long paste is summed up for a screen reader: the entries typed, the last result, the prompt", async () => {
  const page = await atPrompt(shared, clipboard);
  await putOnClipboard(page, "1\n".repeat(2999) + "7\r\n");
  await page.keyboard.press("Control+v");
  await page.waitForFunction(() => document.querySelector("#scrollback").textContent.includes("Dec...:  1"));
  await waitForRow(page, 21, "Dec...:  7");
  await idle(page);
  assert.deepEqual(await spoken(page), [banner, "Dec...:", "3,000 entries typed; the last of them:",
                                        "Dec...:  7", "00000000 00000111", "Dec...:"]);
  // Typed by hand again, each line is said as it comes.
  await type(page, "5\r");
  assert.deepEqual((await spoken(page)).slice(-3), ["Dec...:  5", "00000000 00000101", "Dec...:"]);
  await page.close();
});

test("a CR LF that falls across two of the pieces the program takes is one Enter", async () => {
  // The program takes a paste 1,024 units at a time: "777\r\n" 300 times puts a CR at 1,023
  // and its LF at 1,024. Two Enters there would be an empty entry, which ends the run.
  const page = await atPrompt(shared, clipboard);
  await putOnClipboard(page, "777\r\n".repeat(300));
  await page.keyboard.press("Control+v");
  await page.waitForFunction(() => document.querySelector("#scrollback").textContent.includes("Dec...:  777"));
  await idle(page);
  assert.equal(await page.evaluate(() => document.body.dataset.state), "running");
  assert.deepEqual((await spoken(page)).slice(-4), ["300 entries typed; the last of them:", "Dec...:  777",
                                                    "00000011 00001001", "Dec...:"]);
  await page.close();
});

test("a paste once the program has ended runs it again and types the paste; with a command line it says what to do", async () => {
  const page = await newPage(shared, clipboard);
  await open(page, shared.server.url, "?args=");
  await waitForRow(page, 3, "Dec...:");
  await idle(page);
  await type(page, "\r");
  assert.equal(await ended(page), 0);
  await putOnClipboard(page, "1000\r\n");
  await page.keyboard.press("Control+v");
  await page.waitForFunction(() => document.querySelector("#rows").textContent.includes("00000011 11101000"));
  await idle(page);
  assert.equal(await page.evaluate(() => document.body.dataset.state), "running");

  await open(page, shared.server.url, "?5");
  assert.equal(await ended(page), 0);
  await page.keyboard.press("Control+v");
  await page.waitForFunction(() => /paste/.test(document.getElementById("status").textContent));
  assert.match(await page.textContent("#status"), /command line/);
  assert.equal(await page.evaluate(() => document.body.dataset.state), "ended");
  await page.close();
});
