// Installable and offline: the page's web app manifest, and its service worker, which keeps
// the page so that it loads and runs with no server behind it.
import assert from "node:assert/strict";
import { appendFile, cp, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";

import { ended, newPage, pageDir, serve, session, waitForRow } from "./harness.mjs";

const shared = session();

test("served, the page is installable and, once loaded, works with its server gone, in either build of the program", async () => {
  const server = await serve();  // its own, to take away
  const page = await newPage(shared);
  await page.goto(server.url);
  await waitForRow(page, 3, "Dec...:");
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);

  const cdp = await page.context().newCDPSession(page);
  const manifest = await cdp.send("Page.getAppManifest");
  assert.deepEqual(manifest.errors, []);
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  // A test's browser context is a private window, where nothing installs; nothing else stands in the way.
  assert.deepEqual(installabilityErrors.map((e) => e.errorId).filter((id) => id !== "in-incognito"), []);
  await cdp.detach();

  await server.close();
  await page.goto(`${server.url}?1000`);
  assert.equal(await ended(page), 0);
  await waitForRow(page, 3, "00000011 11101000");
  await page.goto(server.url);
  await waitForRow(page, 3, "Dec...:");
  assert.equal(await page.evaluate(() => document.documentElement.dataset.program), "jspi");
  // The other build was kept too, for a browser that cannot suspend a module.
  await page.addInitScript(() => { delete WebAssembly.Suspending; });
  await page.goto(`${server.url}?1000`);
  assert.equal(await ended(page), 0);
  await waitForRow(page, 3, "00000011 11101000");
  assert.equal(await page.evaluate(() => document.documentElement.dataset.program), "asyncify");
  await page.close();
});

test("behind a host whose files are cached for ten minutes, a new build runs once its worker has taken over", async () => {
  const dir = await mkdtemp(path.join(os.tmpdir(), "velmorique-page-"));
  await cp(pageDir, dir, { recursive: true });
  const server = await serve(dir, { "Cache-Control": "max-age=600" });
  const page = await newPage(shared);
  await page.goto(server.url);
  await waitForRow(page, 3, "Dec...:");
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);

  // The next build: its page script marks the page, and its worker has a version of its own.
  await appendFile(path.join(dir, "page.js"), '\ndocument.documentElement.dataset.build = "next";\n');
  const worker = await readFile(path.join(dir, "sw.js"), "utf8");
  const [, version] = worker.match(/const version = "([^"]+)"/);
  await writeFile(path.join(dir, "sw.js"), worker.replace(version, `${version}-next`));

  await page.reload();  // the browser looks for a new worker, which installs and takes over
  // Once the new worker is active it has dropped the old one's files.
  await page.evaluate(async (wanted) => {
    while ((await caches.keys()).join() !== wanted) await new Promise((resolve) => setTimeout(resolve, 50));
  }, `${version}-next`);
  await page.reload();
  await waitForRow(page, 3, "Dec...:");
  assert.equal(await page.evaluate(() => document.documentElement.dataset.build), "next");
  await page.close();
  await server.close();
  await rm(dir, { recursive: true });
});
