// The program's two builds: the page loads the one that leaves its waits to the browser
// (JavaScript Promise Integration, wasm exceptions) where the browser has both, and the
// Asyncify build where it lacks either; each waits for keys, ends on an error raised
// while it waited, and runs a batch, from the server and from disk.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { banner, ended, fileUrl, newPage, open, rows, serve, session, type, waitForRow } from "./harness.mjs";

const shared = session();

// What the browser lacks, before the page's own scripts run.
const browsers = [
  { name: "a browser with Promise Integration and wasm exceptions", build: "jspi", lacks: null },
  { name: "a browser without Promise Integration", build: "asyncify",
    lacks: () => { delete WebAssembly.Suspending; } },
  { name: "a browser without wasm exceptions", build: "asyncify",
    lacks: () => {
      // It rejects every module that catches, the only ones that need them.
      const validate = WebAssembly.validate;
      WebAssembly.validate = (bytes) => !new Uint8Array(bytes).includes(0x19) && validate(bytes);
    } },
];

async function pageOf(browser) {
  const page = await newPage(shared);
  if (browser.lacks) await page.addInitScript(browser.lacks);
  return page;
}
const loadedBuild = (page) => page.evaluate(() => document.documentElement.dataset.program);

for (const browser of browsers) {
  describe(browser.name, () => {
    for (const origin of ["loopback server", "file://"]) {
      const base = () => (origin === "file://" ? fileUrl : shared.server.url);

      test(`from the ${origin}: the ${browser.build} build waits for keys and ends on an error raised while it waited`, async () => {
        const page = await pageOf(browser);
        await page.goto(base());
        await waitForRow(page, 3, "Dec...:");
        assert.equal(await loadedBuild(page), browser.build);
        await type(page, "1000\r");
        await waitForRow(page, 4, "00000011 11101000");
        await type(page, "99999999999\r");
        assert.equal(await ended(page), 0);
        assert.deepEqual((await rows(page)).slice(0, 8),
                         [banner, "", "Dec...:  1000", "00000011 11101000", "", "Dec...:  99999999999",
                          "That number is too large", ""]);
        await page.close();
      });
    }

    test(`the ${browser.build} build runs a batch from the text area, in slices, to its end`, async () => {
      const page = await pageOf(browser);
      await open(page, shared.server.url, "?0");
      await ended(page);
      assert.equal(await loadedBuild(page), browser.build);
      // Enough entries, on a processor slowed down as a slow phone's, for many slices of a
      // run: a timer of the page's fires between them, as the program yields to the page.
      const entries = Array.from({ length: 20000 }, (_, i) => String(i * 3 - 30000)).join("\n");
      await page.evaluate((text) => { document.getElementById("stdin").value = text; }, entries);
      const cdp = await page.context().newCDPSession(page);
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: 20 });
      await page.evaluate(() => {
        window.firedWhileRunning = 0;
        setInterval(() => { if (document.body.dataset.state === "running") window.firedWhileRunning++; }, 10);
      });
      await page.click("#run-text");
      assert.equal(await ended(page), 0);
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
      const fired = await page.evaluate(() => window.firedWhileRunning);
      assert.ok(fired >= 2, `the timer fired ${fired} times while the batch ran`);
      const output = await page.textContent("#stdout");
      assert.ok(output.endsWith("Dec...:  29997\n01110101 00101101\n\nDec...:  "), output.slice(-80));
      assert.match(await page.textContent("#stdout-note"), /of 60,002 lines/);
      await page.close();
    });
  });
}

// The suspending build's module: served, the page compiles its own file as it arrives; from
// disk, or from a host that sends the file under another type (which the browser will not
// compile as it streams), it takes the module from the script that holds it. Either way the
// program runs.
describe("where the suspending build's module comes from", () => {
  const moduleFiles = ["velmorique-jspi.wasm", "velmorique-jspi-module.js"];
  // What the page asks for of the module's two files: a host that gets the type wrong is
  // asked for both.
  const hosts = [
    { name: "served as application/wasm", served: {}, asked: ["velmorique-jspi.wasm"] },
    { name: "served under another type", served: { ".wasm": "application/octet-stream" }, asked: moduleFiles },
    { name: "opened from disk", served: null, asked: ["velmorique-jspi-module.js"] },
  ];
  for (const host of hosts) {
    test(`${host.name}: the page asks for ${host.asked.join(" and ")}, and the program runs`, async () => {
      const server = host.served ? await serve(undefined, {}, host.served) : null;
      const page = await newPage(shared);
      try {
        const asked = new Set();
        page.on("request", (request) => asked.add(new URL(request.url()).pathname.split("/").pop()));
        await page.goto(server ? `${server.url}?1000` : `${fileUrl}?1000`);
        assert.equal(await ended(page), 0);
        await waitForRow(page, 3, "00000011 11101000");
        assert.equal(await loadedBuild(page), "jspi");
        assert.deepEqual(moduleFiles.filter((file) => asked.has(file)), host.asked);
      } finally {
        await page.close();
        await server?.close();
      }
    });
  }
});
