// The keyboard as the program sees it through the page: the editing keys, break, pause,
// printer echo, the label line, text typed without a key, and the buttons for the keys a
// browser keeps. Releases are steps of their own: the program takes each press before the
// key is let go, as it would from a person.
import assert from "node:assert/strict";
import { test } from "node:test";

import { atPrompt, chord, ended, idle, placeInPanel, rows, session, type, waitForRow } from "./harness.mjs";

const shared = session();

async function pressEach(page, keys) {
  for (const key of keys) {
    await page.keyboard.press(key);
    await idle(page);
  }
}

// A button of the page pressed, and the program idle after it.
async function click(page, label) {
  await page.click(`#keys button:text-is('${label}')`);
  await idle(page);
}

async function finish(page) {
  await type(page, "\r");
  assert.equal(await ended(page), 0);
  await page.close();
}

test("the editing keys give the edited entry", async () => {
  const cases = [
    { keys: ["1", "2", "ArrowLeft", "3", "Enter"], result: "00000000 00001101" },                 // Left, overwrite: 13
    { keys: ["1", "2", "ArrowLeft", "Insert", "3", "Enter"], result: "00000000 10000100" },       // Ins: 132
    { keys: ["1", "2", "3", "Home", "Delete", "Enter"], result: "00000000 00010111" },            // Home, Del: 23
    { keys: ["2", "3", "Home", "1", "End", "4", "Enter"], result: "00000000 10000110" },          // overwrite, End: 134
    { keys: ["1", "2", "9", "Backspace", "8", "Enter"], result: "00000000 10000000" },            // Backspace: 128
    { keys: ["Tab", "5", "Enter"], result: "00000000 00000101" },                                 // Tab: blanks, then 5
    { keys: ["9", "9", "Escape", "7", "Enter"], result: "00000000 00000111" },                    // Esc erases: 7
    { keys: ["1", "2", "Control+ArrowLeft", "9", "Enter"], result: "00000000 01011100" },         // previous word: 92
    { keys: ["4", "Control+k", "2", "Control+n", "1", "Enter"], result: "00000000 00010101" },    // Ctrl+K, Ctrl+N: 21
    { keys: ["1", "2", "3", "Home", "Control+e", "6", "Enter"], result: "00000000 00000110" },    // erase to the end: 6
    { keys: ["5", "Numpad4", "3", "Enter"], result: "00000000 00000011" },                        // keypad Left: 3
  ];
  for (const c of cases) {
    const page = await atPrompt(shared);
    await pressEach(page, c.keys);
    await waitForRow(page, 4, c.result);
    await finish(page);
  }
});

test("Shift with a cursor key is the cursor key, and Ctrl+Enter ends insert mode, as on the PC", async () => {
  const cases = [
    { keys: ["1", "2", "Shift+ArrowLeft", "3", "Enter"], result: "00000000 00001101" },              // Left: 13
    { keys: ["1", "2", "Shift+Home", "Shift+Delete", "Enter"], result: "00000000 00000010" },         // Home, Del: 2
    { keys: ["1", "2", "Insert", "Control+Enter", "ArrowLeft", "3", "Enter"], result: "00000000 00001101" },  // 13
  ];
  for (const c of cases) {
    const page = await atPrompt(shared);
    await pressEach(page, c.keys);
    await waitForRow(page, 4, c.result);
    assert.equal(await page.getAttribute("#screen", "data-beeps"), null, c.keys.join(" "));
    await finish(page);
  }
});

test("the cursor is an underline in overwrite and taller in insert, with the insert state shown", async () => {
  const page = await atPrompt(shared);
  const cursor = () => page.evaluate(() => {
    const box = document.querySelector("#cursor").getBoundingClientRect();
    return { height: Math.round(box.height), insert: document.querySelector("#insert").classList.contains("on") };
  });
  const overwrite = await cursor();
  await pressEach(page, ["Insert"]);
  const insert = await cursor();
  assert.ok(insert.height >= overwrite.height * 2, JSON.stringify({ overwrite, insert }));
  assert.deepEqual([overwrite.insert, insert.insert], [false, true]);
  await pressEach(page, ["Insert"]);
  assert.equal((await cursor()).height, overwrite.height);
  await finish(page);
});

test("Ctrl+Pause and Ctrl+C break, and a key after the releases returns to the system", async () => {
  for (const keys of [["Control", "Pause"], ["Control", "c"], ["Control", "ScrollLock"]]) {
    const page = await atPrompt(shared);
    await type(page, "12");
    await chord(page, keys);
    await waitForRow(page, 4, "Press any key to return to system");
    assert.equal((await rows(page))[2], "Dec...:  12*Break*", keys.join("+"));
    assert.equal(await page.evaluate(() => document.body.dataset.state), "running");  // the releases are no key
    await type(page, "x");
    assert.equal(await ended(page), 0);
    await page.close();
  }
});

test("a pause is ended by a key that the prompt never sees, not by a release", async () => {
  const pauses = [
    { keys: ["Control", "s"], release: ["s", "Control"] },
    { keys: ["Control", "s"], release: ["Control", "s"] },
    { keys: ["Pause"], release: ["Pause"] },
    { keys: ["Control", "NumLock"], release: ["NumLock", "Control"] },
  ];
  for (const p of pauses) {
    const page = await atPrompt(shared);
    await chord(page, p.keys, p.release);
    await type(page, "a");  // ends the pause, swallowed
    await type(page, "5");
    await waitForRow(page, 3, "Dec...:  5");
    await type(page, "\r");
    await waitForRow(page, 4, "00000000 00000101");
    await finish(page);
  }
});

test("Ctrl+T shows and hides the label line, from the keyboard and from its button", async () => {
  const labels = "1       2       3       4       5       6       7       8       9       10";
  const page = await atPrompt(shared);
  await pressEach(page, ["Control+t"]);
  await waitForRow(page, 25, labels);
  await pressEach(page, ["Control+t"]);
  await waitForRow(page, 25, "");
  await click(page, "Ctrl+T");
  await waitForRow(page, 25, labels);
  await finish(page);
});

test("printer echo with Ctrl+P and with Ctrl+PrintScreen fills the printer panel", async () => {
  for (const keys of [["Control", "p"], ["Control", "PrintScreen"]]) {
    const page = await atPrompt(shared);
    await chord(page, keys);
    await type(page, "5\r");
    await waitForRow(page, 4, "00000000 00000101");
    await type(page, "\r");
    assert.equal(await ended(page), 0);
    assert.equal(await page.textContent("#printer"), "5\n00000000 00000101\n\nDec...:  \n", keys.join("+"));
    assert.equal(await page.getAttribute("#screen", "data-beeps"), "1");  // key 72h has no action
    await page.close();
  }
});

test("the printer panel keeps the last line printed in view as the paper grows, each line in its order", async () => {
  const page = await atPrompt(shared);
  await chord(page, ["Control", "p"]);
  for (let n = 1; n <= 8; n++) await type(page, `${n}\r`);
  const place = await page.$eval("#printer", placeInPanel);
  assert.ok(place.last >= 0 && place.last < 24, `the last line printed is in view: ${JSON.stringify(place)}`);
  assert.ok(place.first < 0, `the paper is longer than the panel: ${JSON.stringify(place)}`);
  const printed = await page.textContent("#printer");
  assert.ok(printed.startsWith("1\n00000000 00000001\n\nDec...:  2\n00000000 00000010\n"), printed.slice(0, 80));
  assert.ok(printed.endsWith("8\n00000000 00001000\n\nDec...:  "), printed.slice(-80));
  await page.close();
});

test("text typed without a key, control glyphs and keys without an action", async () => {
  const page = await atPrompt(shared);
  await pressEach(page, ["Control+a", "Control+d"]);
  await page.keyboard.insertText("¢⌂é");  // as an input method or on-screen keyboard gives it
  await waitForRow(page, 3, "Dec...:  ☺♦¢⌂é");
  await page.keyboard.insertText("<i>");
  await waitForRow(page, 3, "Dec...:  ☺♦¢⌂é<i>");
  assert.equal(await page.$$eval("#rows i, #rows img", (found) => found.length), 0);  // text, never markup
  await pressEach(page, ["ArrowUp", "F5", "Escape"]);  // Up beeps, F5 does nothing
  assert.equal(await page.getAttribute("#screen", "data-beeps"), "1");
  await waitForRow(page, 3, "Dec...:");
  await type(page, "7\r");
  await waitForRow(page, 4, "00000000 00000111");
  await finish(page);
});

test("the page's buttons send the keys a browser window keeps", async () => {
  const page = await atPrompt(shared);
  await type(page, "12");
  await click(page, "Ctrl+Tab");  // no action: a beep
  assert.equal(await page.getAttribute("#screen", "data-beeps"), "1");
  await click(page, "Ctrl+W");  // a character: its glyph
  await waitForRow(page, 3, "Dec...:  12↨");
  await click(page, "Ctrl+Break");
  await waitForRow(page, 4, "Press any key to return to system");
  await type(page, "x");
  assert.equal(await ended(page), 0);
  await page.close();
});
