// Screenshots of the library panel, the Export dialog and the Morph dialog,
// taken from the built page (npm run build first):
//   node scripts/library-screenshots.mjs [output folder, by default one in the system's temporary folder]
// The library holds a few saved tables, a sub-folder, a draft and an edited
// file; the Export dialog is shown for a generic target and for two devices.
import { mkdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { serveDist } from '../e2e/server.mjs';
import { installFakeDesktop } from '../e2e/desktopFake.mjs';
import { leftToRight, rings } from '../e2e/imageFiles.mjs';
import { shapedTable } from '../e2e/morphFiles.mjs';
import { loadTable, until, withPage } from '../e2e/shellPage.mjs';

const out = resolve(process.argv[2] ?? join(tmpdir(), 'lumentide-library-screenshots'));
await mkdir(out, { recursive: true });
const shot = (page, name, options = {}) => page.screenshot({ path: join(out, `${name}.png`), ...options });

const tree = (page) => page.getByRole('tree', { name: 'Wavetable library' });
const unsavedName = (page) => page.getByRole('textbox', { name: 'Name of the unsaved table' });

async function saveAs(page, name, table) {
  if (table) await loadTable(page, table);
  await unsavedName(page).fill(name);
  await unsavedName(page).press('Enter');
  await tree(page).getByTitle(`Open ${name} · Export sends it to a device`, { exact: true }).waitFor();
}

const server = await serveDist();
try {
  await withPage(server, {}, async (page) => {
    await tree(page).waitFor();
    await saveAs(page, 'Glass Pad');
    await saveAs(page, 'Bell Grid', { name: 'x', count: 16, size: 512, rows: 4 });
    await saveAs(page, 'Vox 2', { name: 'x', count: 27, size: 512, rows: 3, layers: 3 });
    await saveAs(page, 'Vox 10', { name: 'x', count: 8, size: 256 });
    // A sub-folder with a table in it.
    await tree(page).getByTitle('Stored in this browser').hover();
    await page.getByRole('button', { name: 'Create a folder here' }).click();
    await page.getByRole('textbox', { name: 'Folder name' }).fill('Basses');
    await page.keyboard.press('Enter');
    await tree(page).getByText('Basses').click();
    await page.getByRole('button', { name: 'Save current table here' }).nth(1).click();
    await tree(page)
      .getByTitle(/^Open Vox 10/)
      .nth(1)
      .waitFor();
    // An edited file, a draft and the unsaved table.
    await tree(page)
      .getByTitle(/^Open Glass Pad/)
      .click();
    await until(async () => (await page.getByRole('textbox', { name: 'Table name' }).inputValue()) === 'Glass Pad', 'open');
    await page.keyboard.press('Control+d');
    await loadTable(page, { name: 'Sketch', count: 4, size: 256 });
    await page.getByRole('textbox', { name: 'Table name' }).fill('Sketch');
    await page.getByRole('button', { name: /^New/ }).click();
    await page.getByRole('menuitem', { name: /Empty table/ }).click();
    await tree(page)
      .getByTitle(/^Open Bell Grid/)
      .hover();
    await shot(page, 'library-panel', { clip: { x: 0, y: 0, width: 420, height: 420 } });
    await tree(page)
      .getByTitle(/^Open Bell Grid/)
      .click({ button: 'right' });
    await shot(page, 'library-menu', { clip: { x: 0, y: 0, width: 420, height: 420 } });
    await page.keyboard.press('Escape');
  });

  // The Export dialog in a browser: the generic target for a volume, then a device with warnings.
  await withPage(server, {}, async (page) => {
    await loadTable(page, { name: 'Glass Pad', count: 64, size: 256, rows: 4, layers: 4 });
    await page.getByRole('button', { name: 'Export', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'Export' });
    await dialog.waitFor();
    await shot(page, 'export-generic');
    await dialog.getByRole('radio', { name: /Piston Honda/ }).click();
    await shot(page, 'export-piston-honda');
    await dialog.getByRole('radio', { name: /4ms SWN/ }).click();
    await shot(page, 'export-swn');
  });

  // The Morph dialog: three wavetable files through five layers, the second layer shown.
  await withPage(server, {}, async (page) => {
    await page.getByRole('button', { name: /^New/ }).click();
    await page.getByRole('menuitem', { name: /Morph between tables/ }).click();
    const dialog = page.getByRole('dialog', { name: 'Morph between tables' });
    await shot(page, 'morph-empty');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), dialog.getByRole('button', { name: 'Wavetable file' }).click()]);
    await chooser.setFiles([shapedTable('Pad'), shapedTable('Bell'), shapedTable('Choir')]);
    await until(async () => (await dialog.locator('li.source').count()) === 3, 'the sources');
    await dialog.getByRole('combobox', { name: 'Layers' }).selectOption('5');
    await until(async () => (await dialog.getByTestId('morph-note').innerText()).includes('volume'), 'the volume');
    await dialog.getByRole('group', { name: 'Shown layer' }).getByRole('button', { name: '2', exact: true }).click();
    await shot(page, 'morph-dialog');
  });

  // The Morph dialog with two pictures and a wavetable file.
  await withPage(server, {}, async (page) => {
    await page.getByRole('button', { name: /^New/ }).click();
    await page.getByRole('menuitem', { name: /Morph between tables/ }).click();
    const dialog = page.getByRole('dialog', { name: 'Morph between tables' });
    let [chooser] = await Promise.all([page.waitForEvent('filechooser'), dialog.getByRole('button', { name: 'Image' }).click()]);
    await chooser.setFiles([{ name: 'Rings.png', mimeType: 'image/png', buffer: rings() }]);
    [chooser] = await Promise.all([page.waitForEvent('filechooser'), dialog.getByRole('button', { name: 'Wavetable file' }).click()]);
    await chooser.setFiles([shapedTable('Bell')]);
    [chooser] = await Promise.all([page.waitForEvent('filechooser'), dialog.getByRole('button', { name: 'Image' }).click()]);
    await chooser.setFiles([{ name: 'Ramp.png', mimeType: 'image/png', buffer: leftToRight() }]);
    await dialog.getByRole('combobox', { name: 'Columns' }).selectOption('6');
    await dialog.getByRole('combobox', { name: 'Rows' }).selectOption('4');
    await until(async () => (await dialog.getByTestId('morph-note').innerText()).includes('volume'), 'the volume', 30000);
    await dialog.getByRole('group', { name: 'Shown layer' }).getByRole('button', { name: '3', exact: true }).click();
    await shot(page, 'morph-images');
  });

  // The Export dialog in the desktop app with a linked Deluge card holding a file to convert.
  const seed = { folders: ['/Volumes/DELUGE/SAMPLES/WAVETABLES'], folderAnswers: ['/Volumes/DELUGE'] };
  await withPage(server, { init: installFakeDesktop, initArg: seed }, async (page) => {
    await loadTable(page, { name: 'Glass Pad', count: 300, size: 2048 });
    await page.getByRole('button', { name: 'Export', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'Export' });
    await dialog.getByRole('radio', { name: /^Deluge/ }).click();
    await dialog.getByRole('button', { name: 'Link a folder' }).click();
    await dialog.getByRole('button', { name: 'Save to Deluge' }).click();
    await until(async () => (await dialog.count()) === 0, 'the export');
    await page.getByRole('button', { name: 'Export', exact: true }).click();
    await until(async () => /1 table there/.test(await dialog.getByTestId('folder-status').innerText()), 'the scan');
    await shot(page, 'export-deluge-linked');
  });
} finally {
  await server.close();
}
console.log(`Screenshots in ${out}`);
