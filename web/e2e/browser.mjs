// Debian's chromium driven by playwright-core; never downloads a browser. Each
// context gets a fresh profile folder that is removed afterwards.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const args = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--no-first-run',
];

/** A fresh browser context; `options` go to the context (e.g. colorScheme). */
export async function openBrowser(options = {}) {
  const profile = await mkdtemp(join(tmpdir(), 'lumentide-e2e-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    headless: true,
    args,
    // Show the desktop's classic scrollbars, as a user sees them: the headless
    // default hides them, and with them what they cover.
    ignoreDefaultArgs: ['--hide-scrollbars'],
    ...options,
  });
  return {
    context,
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}
