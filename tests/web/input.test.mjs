// Input that does not come as a desktop keyboard's keys: keys with an empty code, text from
// an input method or a phone's keyboard, the row of keys on a touch screen, and the screen
// on a phone, legible and without a field that makes iOS zoom in.
import assert from "node:assert/strict";
import { test } from "node:test";

import { atPrompt, ended, idle, newPage, open, phone, rows, session, type, waitForRow } from "./harness.mjs";

const shared = session();

// A key as a soft keyboard sends it: a name, no code.
async function pressWithoutCode(page, key, keyCode) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key, windowsVirtualKeyCode: keyCode });
  await idle(page);
  await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key, windowsVirtualKeyCode: keyCode });
  await idle(page);
  await cdp.detach();
}

test("an Enter and a Backspace with an empty code edit and finish the entry", async () => {
  const page = await atPrompt(shared);
  const codes = [];
  await page.exposeFunction("noteCode", (code) => codes.push(code));
  await page.evaluate(() => document.addEventListener("keydown", (e) => window.noteCode(e.code), true));
  await type(page, "12");
  await pressWithoutCode(page, "Backspace", 8);
  await type(page, "5");
  await waitForRow(page, 3, "Dec...:  15");
  await pressWithoutCode(page, "Enter", 13);
  await waitForRow(page, 4, "00000000 00001111");
  assert.deepEqual(codes.slice(-2), ["Digit5", ""]);  // the Enter came with no code
  await type(page, "\r");
  assert.equal(await ended(page), 0);
  await page.close();
});

test("text typed through an input method is the entry once it is composed", async () => {
  const page = await atPrompt(shared);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Input.imeSetComposition", { text: "1", selectionStart: 1, selectionEnd: 1 });
  await cdp.send("Input.imeSetComposition", { text: "10", selectionStart: 2, selectionEnd: 2 });
  assert.equal(await page.textContent("#composition"), "10");  // shown over the cursor while composed
  assert.equal((await rows(page))[2], "Dec...:");                // and not yet typed
  await cdp.send("Input.insertText", { text: "10" });             // the input method commits it
  await waitForRow(page, 3, "Dec...:  10");
  assert.equal(await page.isVisible("#composition"), false);
  await type(page, "\r");
  await waitForRow(page, 4, "00000000 00001010");
  await cdp.detach();
  await page.close();
});

test("a phone keyboard's text and its Enter and Backspace as edits of the text area", async () => {
  const page = await atPrompt(shared);
  await page.keyboard.insertText("é");  // as a phone keyboard commits a character
  await page.keyboard.insertText("79");
  await waitForRow(page, 3, "Dec...:  é79");
  const edit = (inputType) => page.evaluate((kind) => {
    document.getElementById("keyboard").dispatchEvent(new InputEvent("beforeinput", { inputType: kind, cancelable: true, bubbles: true }));
  }, inputType);
  await edit("deleteContentBackward");
  await idle(page);
  await page.keyboard.press("Home");
  await idle(page);
  await edit("deleteContentForward");
  await idle(page);
  await waitForRow(page, 3, "Dec...:  7");
  await edit("insertLineBreak");
  await waitForRow(page, 4, "00000000 00000111");
  assert.equal(await page.inputValue("#keyboard"), "");  // nothing is left in the text area
  await page.close();
});

// The prompt's row on a phone: the 40-column banner takes two rows.
const phonePrompt = 4;

test("on a phone: 40 legible columns, the keys a phone keyboard lacks, the keyboard raised by a tap", async () => {
  const page = await newPage(shared, phone);
  await open(page, shared.server.url);
  await waitForRow(page, phonePrompt, "Dec...:");
  await idle(page);
  assert.equal(await page.getAttribute("#screen", "data-columns"), "40");
  const font = await page.$eval("#rows", (r) => parseFloat(getComputedStyle(r).fontSize));
  assert.ok(font >= 14, `the screen's font is ${font}px`);
  const screenWidth = await page.$eval("#screen", (s) => s.getBoundingClientRect().right);
  assert.ok(screenWidth <= 390, `the screen reaches ${screenWidth}px`);
  // No field smaller than 16px, which makes iOS zoom in when it takes the focus.
  const small = await page.$$eval("input, select, textarea", (fields) =>
    fields.filter((f) => parseFloat(getComputedStyle(f).fontSize) < 16).map((f) => f.id));
  assert.deepEqual(small, []);

  await page.evaluate(() => document.activeElement.blur());
  await page.tap("#screen");
  assert.equal(await page.evaluate(() => document.activeElement.id), "keyboard");
  assert.ok(await page.isVisible("#touch-keys"));
  const tapKey = async (selector) => {
    await page.tap(`#touch-keys ${selector}`);
    await idle(page);
  };
  await page.keyboard.insertText("12");
  await tapKey("button:text-is('Home')");
  await tapKey("button:text-is('Del')");
  await tapKey("button:text-is('Ins')");
  await page.keyboard.insertText("3");  // inserted
  await tapKey("button:text-is('End')");
  await page.keyboard.insertText("9");
  await tapKey("button[aria-label=Left]");
  await page.keyboard.insertText("8");  // overwrites
  await waitForRow(page, phonePrompt, "Dec...:  328");
  assert.equal(await page.evaluate(() => document.activeElement.id), "keyboard");  // the phone keyboard stays up
  await tapKey("button:text-is('Enter')");
  await waitForRow(page, phonePrompt + 1, "00000001 01001000");
  await page.tap("#touch-keys button:text-is('Ctrl+Break')");
  await waitForRow(page, phonePrompt + 4, "Press any key to return to system");
  await page.close();
});

test("on a phone, 80 columns asked for are scrolled across at a legible size", async () => {
  const page = await newPage(shared, phone);
  await open(page, shared.server.url, "?1000&columns=80");
  assert.equal(await ended(page), 0);
  await waitForRow(page, 3, "00000011 11101000");
  const seen = await page.$eval("#frame", (f) => ({
    font: parseFloat(getComputedStyle(document.getElementById("rows")).fontSize),
    across: f.scrollWidth > f.clientWidth,
    inside: f.getBoundingClientRect().right <= window.innerWidth,
  }));
  assert.deepEqual(seen, { font: seen.font, across: true, inside: true });
  assert.ok(seen.font >= 12, `the screen's font is ${seen.font}px`);
  await page.close();
});

// Where the cursor's row and the row of keys a phone keyboard lacks are, against what the
// visual viewport shows.
const inView = (page) => page.evaluate(() => {
  const view = { top: visualViewport.offsetTop, bottom: visualViewport.offsetTop + visualViewport.height };
  const box = (id) => document.getElementById(id).getBoundingClientRect();
  const within = (b) => b.top >= view.top - 1 && b.bottom <= view.bottom + 1;
  return { cursorRow: within(box("keyboard")), keys: within(box("touch-keys")) };
});

test("a phone on its side keeps the cursor's row and the row of keys in view, the phone keyboard up too", async () => {
  const page = await newPage(shared, { ...phone, viewport: { width: 844, height: 390 } });
  await open(page, shared.server.url);
  await waitForRow(page, 3, "Dec...:");
  await idle(page);
  const settled = () => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  for (let entry = 1; entry <= 8; entry++) {
    await page.keyboard.insertText(String(entry));
    await page.tap("#touch-keys button:text-is('Enter')");
    await idle(page);
    await settled();
    assert.deepEqual(await inView(page), { cursorRow: true, keys: true }, `after entry ${entry}`);
  }
  await page.setViewportSize({ width: 844, height: 220 });  // the phone's keyboard takes the rest
  await page.keyboard.insertText("9");
  await idle(page);
  await settled();
  assert.deepEqual(await inView(page), { cursorRow: true, keys: true }, "with the phone keyboard up");
  await waitForRow(page, 24, "Dec...:  9");
  await page.close();
});
