// The page as it opens: from the loopback server and from disk, the query string as the
// command line, colours read from computed styles, running again, a reload mid-entry.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { banner, colour, colourAt, ended, fileUrl, idle, newPage, noteWhenShown, open, rows, session, shownAt, type,
         waitForRow } from "./harness.mjs";

const shared = session();

for (const origin of ["loopback server", "file://"]) {
  describe(`opened from the ${origin}`, () => {
    const base = () => (origin === "file://" ? fileUrl : shared.server.url);

    test("a query string converts its number, banner yellow and result bright white", async (t) => {
      const page = await newPage(shared);
      await noteWhenShown(page, "00000011 11101000");
      await open(page, base(), "?1000");
      assert.equal(await ended(page), 0);
      t.diagnostic(`from navigation to the result on the screen: ${await shownAt(page)} ms`);
      assert.deepEqual((await rows(page)).slice(0, 5), [banner, "", "00000011 11101000", "", ""]);
      assert.equal(await colourAt(page, 1, 1), colour.yellow);
      assert.equal(await colourAt(page, 1, 70), colour.yellow);
      assert.equal(await colourAt(page, 3, 1), colour.brightWhite);
      assert.equal(await colourAt(page, 3, 17), colour.brightWhite);
      assert.match(await page.textContent("#status"), /ended with status 0/);
      await page.close();
    });

    test("without a query the prompt waits, and a typed entry gives its pattern", async (t) => {
      const page = await newPage(shared);
      await noteWhenShown(page, "Dec...:");
      await page.goto(base());
      await waitForRow(page, 3, "Dec...:");
      t.diagnostic(`from navigation to the prompt on the screen: ${await shownAt(page)} ms`);
      await type(page, "1000\r");
      await waitForRow(page, 4, "00000011 11101000");
      assert.equal(await colourAt(page, 3, 1), colour.lightGrey);
      await type(page, "\r");
      assert.equal(await ended(page), 0);
      await page.close();
    });
  });
}

test("query strings as command lines", async () => {
  const cases = [
    { query: "?args=1000", row: 3, text: "00000011 11101000" },
    { query: "?-1", row: 3, text: "11111111 11111111" },
    { query: "?&HFFFF", row: 3, text: "11111111 11111111" },
    { query: "?args=%26O17", row: 3, text: "00000000 00001111" },
    { query: "?1E10", row: 3, text: "That number is too large" },
    { query: "?5&columns=40", row: 4, text: "00000000 00000101" },
  ];
  const page = await newPage(shared);
  for (const c of cases) {
    await open(page, shared.server.url, c.query);
    assert.equal(await ended(page), 0, c.query);
    await waitForRow(page, c.row, c.text);
  }
  // The last one on 40 columns: the banner wraps.
  assert.deepEqual((await rows(page)).slice(0, 2), ["Quorvantile's Velmorique v1.0", "                16-bit pattern"]);
  await page.close();
});

test("an ended program runs again with Enter, below its last output, and the field's command line", async () => {
  const page = await newPage(shared);
  await open(page, shared.server.url, "?1");
  assert.equal(await ended(page), 0);
  assert.equal(await page.inputValue("#command"), "1");
  await page.keyboard.press("Enter");
  await waitForRow(page, 7, "00000000 00000001");
  assert.equal(await ended(page), 0);
  await page.fill("#command", "2");
  await page.click("#start");
  await waitForRow(page, 11, "00000000 00000010");
  assert.equal(await ended(page), 0);
  assert.match(page.url(), /\?args=2$/);  // the address names the run
  await page.close();
});

test("a reload mid-entry starts afresh", async () => {
  const page = await newPage(shared);
  await open(page, shared.server.url);
  await waitForRow(page, 3, "Dec...:");
  await type(page, "12");
  await waitForRow(page, 3, "Dec...:  12");
  await page.reload();
  await waitForRow(page, 3, "Dec...:");
  await idle(page);
  assert.deepEqual((await rows(page)).slice(0, 4), [banner, "", "Dec...:", ""]);
  await type(page, "3\r");
  await waitForRow(page, 4, "00000000 00000011");
  await page.close();
});

test("the screen scales with the window and keeps its 80 columns", async () => {
  const page = await newPage(shared);
  await open(page, shared.server.url, "?1000");
  await ended(page);
  const widths = [];
  for (const [width, height] of [[640, 560], [1600, 1400]]) {
    await page.setViewportSize({ width, height });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    widths.push(await page.evaluate(() => {
      const row = document.querySelector("#rows > .row");
      return { row: row.getBoundingClientRect().width, screen: document.querySelector("#screen").getBoundingClientRect().width };
    }));
  }
  assert.ok(widths[1].screen > widths[0].screen * 1.5, JSON.stringify(widths));
  for (const w of widths) assert.ok(Math.abs(w.row - w.screen) < 2, JSON.stringify(w));  // 80 cells fill the width
  await page.close();
});
