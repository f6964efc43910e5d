// The page with the keyboard alone and with a screen reader: a way out of the screen that
// leaves Tab to the program, the lines a screen reader hears, and axe-core's checks on the
// page idle, after runs, and on a phone.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { test } from "node:test";

import { atPrompt, banner, chord, clipboard, ended, idle, newPage, open, phone, rows, session, spoken, type,
         waitForRow } from "./harness.mjs";

const shared = session();
const axePath = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

async function violations(page) {
  await page.addScriptTag({ path: axePath });
  const found = await page.evaluate(() => axe.run(document).then((r) => r.violations));
  return found.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

const focused = (page) => page.evaluate(() => document.activeElement.id);

test("Tab stays the program's while the screen has the focus, and F6 leaves for the page's controls", async () => {
  const page = await atPrompt(shared);
  assert.equal(await focused(page), "keyboard");
  assert.match(await page.textContent("#screen-help"), /F6/);  // the way out is shown on the page
  await page.keyboard.press("Tab");
  await idle(page);
  assert.equal(await focused(page), "keyboard");
  assert.equal(await page.getAttribute("#screen", "data-cursor"), "3,18,7-7");  // eight blanks after the prompt
  await page.keyboard.press("F6");
  assert.equal(await focused(page), "command");
  await page.keyboard.press("Tab");
  assert.equal(await focused(page), "columns");
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Shift+Tab");
  assert.equal(await focused(page), "keyboard");  // back on the screen, and its keys are the program's again
  await type(page, "5\r");
  await waitForRow(page, 4, "00000000 00000101");
  await page.close();
});

// Which keys the page left to the browser: a listener on the window hears each key after
// the page's own, which is on the document.
const noteKeysLeft = (page) => page.evaluate(() => {
  window.keysLeft = [];
  window.addEventListener("keydown", (e) => { if (!e.defaultPrevented) window.keysLeft.push(e.key); });
});
const keysLeft = (page) => page.evaluate(() => window.keysLeft.splice(0));

test("off the screen the keys keep their browser meaning and never reach the program", async () => {
  const page = await atPrompt(shared);
  await page.fill("#stdin", Array.from({ length: 300 }, (_, i) => String(i)).join("\n"));
  await page.click("#run-text");
  assert.equal(await ended(page), 0);
  await page.click("#start");  // an interactive run waits at its prompt while the keys go elsewhere
  await waitForRow(page, 6, "Dec...:");
  await idle(page);
  await noteKeysLeft(page);
  const frame = await page.$eval("#frame", (f) => f.getBoundingClientRect().toJSON());
  const places = [
    { name: "the printer", click: (p) => p.click("#printer"), focused: "printer", next: "printer-download" },
    { name: "standard output", click: (p) => p.click("#stdout"), focused: "stdout", next: "stdout-download" },
    { name: "the page's background", click: (p) => p.mouse.click(2, frame.y + frame.height / 2), focused: "" },
  ];
  for (const place of places) {
    await place.click(page);
    assert.equal(await focused(page), place.focused, place.name);
    await page.keyboard.type("57");
    await page.keyboard.press("Escape");
    await page.keyboard.press("F6");
    assert.deepEqual(await keysLeft(page), ["5", "7", "Escape", "F6"], place.name);
    await page.keyboard.press("Tab");
    if (place.next) {
      assert.equal(await focused(page), place.next, place.name);
      await page.keyboard.press("Shift+Tab");
      assert.equal(await focused(page), place.focused, place.name);
    } else {
      assert.notEqual(await page.evaluate(() => document.activeElement.tagName), "BODY", place.name);
    }
    await keysLeft(page);
  }
  // A panel of paper scrolls with its keys.
  await page.click("#stdout");
  const top = () => page.$eval("#stdout", (s) => s.scrollTop);
  const bottom = await top();
  await page.keyboard.press("PageUp");
  await page.waitForFunction((b) => document.getElementById("stdout").scrollTop < b, bottom);
  await idle(page);
  assert.equal((await rows(page))[5], "Dec...:", "no key reached the program");

  // A right click on the screen leaves the focus there, its keys the program's.
  await page.click("#screen", { button: "right" });
  assert.equal(await focused(page), "keyboard");
  await type(page, "5\r");
  await waitForRow(page, 7, "00000000 00000101");
  await page.close();
});

test("a screen reader hears each finished line: the banner, entries, results, messages, the prompt", async () => {
  const page = await atPrompt(shared);
  assert.equal(await page.getAttribute("#spoken", "role"), "log");
  assert.deepEqual(await spoken(page), [banner, "Dec...:"]);
  await type(page, "1000\r");
  await waitForRow(page, 4, "00000011 11101000");
  await type(page, "1,2\r");
  await waitForRow(page, 8, "Redo from start");
  await idle(page);
  await type(page, "1E10\r");
  assert.equal(await ended(page), 0);
  assert.deepEqual(await spoken(page), [banner, "Dec...:", "Dec...:  1000", "00000011 11101000", "Dec...:",
                                        "Dec...:  1,2", "Redo from start", "Dec...:", "Dec...:  1E10",
                                        "That number is too large"]);
  await page.close();
});

test("axe-core finds no violation: idle, after runs of every kind, and on a phone", async () => {
  const page = await atPrompt(shared, clipboard);
  assert.equal(await page.textContent("h1"), "Quorvantile's Velmorique");
  assert.deepEqual(await violations(page), [], "idle at the prompt");
  await chord(page, ["Control", "p"]);  // the printer panel gets paper
  await type(page, "5\r");
  await chord(page, ["Control", "Pause"]);
  await type(page, "x");
  assert.equal(await ended(page), 0);
  await page.fill("#stdin", Array.from({ length: 300 }, (_, i) => String(i)).join("\n"));
  await page.click("#run-text");
  await page.waitForFunction(() => document.body.dataset.state === "ended" && document.getElementById("stdout").textContent);
  await page.click("#help summary");  // the help, open
  assert.deepEqual(await violations(page), [], "after an interactive run and a batch");
  await page.close();

  const small = await newPage(shared, phone);
  await open(small, shared.server.url);
  await waitForRow(small, 4, "Dec...:");
  assert.deepEqual(await violations(small), [], "on a phone");
  await small.close();
});

test("in forced colours the cursor, in both its shapes, and the screen's frame keep colours of their own", async () => {
  const page = await newPage(shared);
  await page.emulateMedia({ forcedColors: "active" });
  await open(page, shared.server.url);
  await waitForRow(page, 3, "Dec...:");
  await idle(page);
  const painted = () => page.evaluate(() => {
    const style = (id) => getComputedStyle(document.getElementById(id));
    const frame = style("frame");
    return { cursor: style("cursor").backgroundColor, screen: style("screen").backgroundColor,
             frame: frame.outlineStyle === "none" ? "none" : frame.outlineColor, page: getComputedStyle(document.body).backgroundColor };
  });
  for (const shape of ["overwrite", "insert"]) {
    const seen = await painted();
    assert.notEqual(seen.cursor, seen.screen, `${shape}: ${JSON.stringify(seen)}`);
    assert.notEqual(seen.frame, "none", shape);
    assert.notEqual(seen.frame, seen.page, `${shape}: ${JSON.stringify(seen)}`);
    await page.keyboard.press("Insert");
    await idle(page);
  }
  await page.close();
});

test("at 320 CSS pixels (400 % zoom) the page reflows: nothing wider than the window", async () => {
  for (const viewport of [{ width: 320, height: 256 }, { width: 320, height: 640 }]) {
    const page = await newPage(shared, { viewport });
    await open(page, shared.server.url);
    await waitForRow(page, 4, "Dec...:");
    const wide = await page.evaluate(() => ({
      page: document.documentElement.scrollWidth,
      beyond: [...document.querySelectorAll("body *")].filter((e) => e.getBoundingClientRect().right > innerWidth + 0.5)
        .map((e) => e.id || e.tagName.toLowerCase()),
    }));
    assert.deepEqual(wide, { page: 320, beyond: [] }, JSON.stringify(viewport));
    await page.close();
  }
});
