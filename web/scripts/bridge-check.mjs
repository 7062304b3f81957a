// Runs the built page against the editor bridge (the plug-in's editor side on
// standard input and output), as the plug-in's web view would show it, and
// writes a screenshot into web/screenshots/. Needs the native build:
//   node scripts/bridge-check.mjs [path to lumentide-editor-bridge]
import { mkdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { openPluginPage } from '../../tools/editor_bridge/page_session.mjs';

const bridge =
  process.argv[2] ?? fileURLToPath(new URL('../../build/release/tools/editor_bridge/lumentide-editor-bridge', import.meta.url));
const outDir = fileURLToPath(new URL('../screenshots/', import.meta.url));
await mkdir(outDir, { recursive: true });

const session = await openPluginPage(chromium, { bridge });
try {
  const { page } = session;
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  await page.setViewportSize({ width: 1180, height: 760 });
  await page.getByTestId('frame-count').waitFor({ timeout: 30000 });
  await page.waitForFunction(() => document.querySelector('[data-testid="editor-frame"]') !== null);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const file = `${outDir}bridge-plugin.png`;
  await page.screenshot({ path: file });
  // A table whose frames do not fill its shape: the plug-in answers "error",
  // which the page shows as a toast.
  session.send(JSON.stringify({ type: 'table', frameSize: 1, rows: 3, layers: 1, data: 'AAAAAAAAAAAAAAAAAAAAAA==' }));
  const toast = page.getByRole('status');
  await toast.waitFor({ timeout: 15000 });
  console.log('toast:', await toast.innerText());
  console.log('shape:', await page.getByTestId('frame-count').innerText());
  console.log('name:', await page.getByRole('textbox', { name: 'Table name' }).inputValue());
  console.log('posted:', session.posts.map((p) => JSON.parse(p).type).join(', ') || '(nothing)');
  console.log('replies:', session.replies.map((r) => r.type).join(', ') || '(nothing)');
  console.log('screenshot:', file);
} finally {
  await session.close();
}
