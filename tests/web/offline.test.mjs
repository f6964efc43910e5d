// Installable and offline: the page's web app manifest, and its service worker, which keeps
// the page so that it loads and runs with no server behind it.
import assert from "node:assert/strict";
import { test } from "node:test";

import { ended, newPage, serve, session, waitForRow } from "./harness.mjs";

const shared = session();

test("served, the page is installable and, once loaded, works with its server gone", async () => {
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
  await page.close();
});
