// Screenshots of the Build dialog (a grid preset, a volume built for a device, the
// classic form, an error) and of the Inspector with its size picker open, taken
// from the built page (npm run build first):
//   node scripts/build-screenshots.mjs [output folder, by default one in the system's temporary folder]
import { mkdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { openBrowser } from '../e2e/browser.mjs';
import { openBuildDialog, openInspector } from '../e2e/buildPage.mjs';
import { serveDist } from '../e2e/server.mjs';

const out = resolve(process.argv[2] ?? join(tmpdir(), 'lumentide-build-screenshots'));
await mkdir(out, { recursive: true });

const server = await serveDist();
const browser = await openBrowser({ viewport: { width: 1280, height: 900 }, deviceScaleFactor: 2 });
try {
  const page = browser.context.pages()[0] ?? (await browser.context.newPage());
  await page.goto(`${server.origin}/`);
  await page.getByTestId('frame-count').waitFor();
  const shot = async (locator, name) => {
    await locator.screenshot({ path: join(out, name), animations: 'disabled' });
    console.log(join(out, name));
  };
  const settle = () => page.waitForTimeout(400);

  let dialog = await openBuildDialog(page);
  await dialog.getByRole('button', { name: 'Tone grid' }).click();
  await settle();
  await shot(dialog, 'build-tone-grid.png');
  // A frame held: it is highlighted and the footer names it.
  const grid = await dialog.getByTestId('grid-view').boundingBox();
  await page.mouse.click(grid.x + grid.width * (5.5 / 8), grid.y + grid.height * (2.5 / 8));
  await dialog.getByRole('button', { name: 'Scan' }).waitFor();
  await settle();
  await shot(dialog, 'build-held.png');
  await dialog.getByRole('button', { name: 'Scan' }).click();

  await dialog.getByRole('button', { name: 'Wavefold' }).click();
  await settle();
  await shot(dialog, 'build-row.png');

  await dialog.getByLabel('Build for').selectOption('piston-honda');
  await dialog.getByRole('button', { name: 'Tone cube' }).click();
  await dialog.getByRole('tab', { name: '2' }).click();
  await settle();
  await shot(dialog, 'build-volume-device.png');

  await dialog.getByRole('button', { name: 'Classic morph' }).click();
  await settle();
  await shot(dialog, 'build-classic.png');

  await dialog.getByRole('button', { name: 'Fold × drive' }).click();
  await dialog.getByLabel('Rows', { exact: true }).selectOption('32');
  await dialog.getByLabel('Columns', { exact: true }).selectOption('32');
  await dialog.getByLabel('Rows', { exact: true }).selectOption('1');
  await dialog.getByLabel('Columns', { exact: true }).selectOption('8');
  await dialog.getByRole('radio', { name: '1D' }).click();
  await dialog.getByRole('button', { name: 'Filter sweep' }).click();
  await dialog.getByLabel('Seed', { exact: true }).selectOption('sine');
  await settle();
  await shot(dialog, 'build-seed-warning.png');
  await dialog.getByRole('button', { name: 'Tone cube' }).click();
  await dialog.getByLabel('Build for').selectOption('');
  await dialog.getByLabel('Columns', { exact: true }).selectOption('16');
  await dialog.getByLabel('Rows', { exact: true }).selectOption('16');
  await dialog.getByLabel('Layers', { exact: true }).and(page.locator('select')).selectOption('8');
  await settle();
  await shot(dialog, 'build-error.png');
  await dialog.getByRole('button', { name: 'Cancel' }).click();

  const inspector = await openInspector(page);
  await settle();
  await shot(page.locator('.side'), 'inspector-row.png');
  await inspector.getByRole('button', { name: /row · 64 frames/ }).click();
  await inspector.getByRole('radio', { name: 'Grid' }).click();
  await page.getByTestId('size-matrix').locator('[data-cell="7,7"]').hover();
  await settle();
  await shot(page.locator('.side'), 'inspector-size-picker.png');
  await page.getByTestId('size-matrix').locator('[data-cell="7,7"]').click();
  await page.getByRole('button', { name: 'Done' }).click();
  await settle();
  await shot(page.locator('.side'), 'inspector-grid.png');
  await shot(page, 'page.png');
} finally {
  await browser.close();
  await server.close();
}
