// The Morph dialog in Chromium: wavetable files as sources, layers, the
// preview's layer buttons and held cell, creating the volume; and the same
// dialog inside the plug-in.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { serveDist } from './server.mjs';
import { until, withPage } from './shellPage.mjs';
import { recordToasts, tableInfo, waitForToast } from './libraryPage.mjs';
import { shapedTable } from './morphFiles.mjs';
import { wavFile } from './importFiles.mjs';
import { leftToRight, rings, svgPicture } from './imageFiles.mjs';

let server;
before(async () => {
  server = await serveDist();
});
after(async () => {
  await server?.close();
});

const dialog = (page) => page.getByRole('dialog', { name: 'Morph between tables' });

async function openMorph(page) {
  await page.getByRole('button', { name: /^New/ }).click();
  await page.getByRole('menuitem', { name: /Morph between tables/ }).click();
  await dialog(page).waitFor();
}

async function addFiles(page, files) {
  const [chooser] = await Promise.all([
    page.waitForEvent('filechooser'),
    dialog(page).getByRole('button', { name: 'Wavetable file' }).click(),
  ]);
  await chooser.setFiles(files);
}

const sourceNames = (page) => dialog(page).locator('li.source .name').allInnerTexts();

describe('morph dialog', () => {
  it('morphs Pad → Bell → Choir through 5 layers', async () => {
    await withPage(server, { init: recordToasts }, async (page) => {
      await openMorph(page);
      assert.equal(await dialog(page).getByTestId('morph-error').innerText(), 'Add at least two tables to morph between.');
      assert.equal(await dialog(page).getByRole('button', { name: 'Create volume' }).isDisabled(), true);

      // A WAV without a frame-size tag is refused with the way to make it one.
      await addFiles(page, [{ name: 'Voice.wav', mimeType: 'audio/wav', buffer: wavFile(new Array(5000).fill(0.1)) }]);
      await waitForToast(page, 'Voice.wav isn’t a wavetable (no frame size tag). Turn it into one with New → Sample first.');
      assert.deepEqual(await sourceNames(page), []);

      await addFiles(page, [shapedTable('Pad'), shapedTable('Bell'), shapedTable('Choir')]);
      await until(async () => (await sourceNames(page)).length === 3, 'three sources');
      assert.deepEqual(await sourceNames(page), ['Pad', 'Bell', 'Choir']);
      assert.deepEqual(await dialog(page).locator('li.source .kind').allInnerTexts(), ['8 frames', '8 frames', '8 frames']);
      await dialog(page).getByRole('combobox', { name: 'Layers' }).selectOption('5');
      await until(async () => (await dialog(page).getByTestId('morph-note').innerText()) === '8 × 8 × 5 volume · 3 tables', 'the result');

      const layers = dialog(page).getByRole('group', { name: 'Shown layer' }).getByRole('button');
      assert.deepEqual(await layers.evaluateAll((b) => b.map((x) => x.title)), [
        'Layer 1: Pad',
        'Layer 2 (morphed)',
        'Layer 3: Bell',
        'Layer 4 (morphed)',
        'Layer 5: Choir',
      ]);
      await layers.nth(1).click();

      // Pressing a cell holds the preview there; pressing it again (or Scan) lets it go.
      const grid = dialog(page).getByRole('region', { name: 'Morph preview' }).getByTestId('grid-view');
      const box = await grid.boundingBox();
      const note = dialog(page).getByTestId('morph-note');
      await page.mouse.click(box.x + box.width * 0.44, box.y + box.height * 0.44);
      assert.match(await note.innerText(), /^Playing frame [1-8], [1-8], 2/);
      await page.mouse.click(box.x + box.width * 0.44, box.y + box.height * 0.44);
      assert.equal(await note.innerText(), '8 × 8 × 5 volume · 3 tables');
      await page.mouse.click(box.x + box.width * 0.06, box.y + box.height * 0.06);
      assert.match(await note.innerText(), /^Playing frame 1, 1, 2/);
      await dialog(page).getByRole('button', { name: 'Scan' }).click();
      assert.equal(await dialog(page).getByTestId('morph-note').innerText(), '8 × 8 × 5 volume · 3 tables');

      // Moving a source changes the order of the layers.
      await dialog(page).getByRole('button', { name: 'Move down' }).first().click();
      assert.deepEqual(await sourceNames(page), ['Bell', 'Pad', 'Choir']);
      await dialog(page).getByRole('button', { name: 'Move up' }).nth(1).click();
      assert.deepEqual(await sourceNames(page), ['Pad', 'Bell', 'Choir']);
      await until(async () => await dialog(page).getByRole('button', { name: 'Create volume' }).isEnabled(), 'the refit');

      await dialog(page).getByRole('button', { name: 'Create volume' }).click();
      await waitForToast(page, 'Morphed 3 tables through 5 layers');
      assert.equal(await dialog(page).count(), 0);
      const table = await tableInfo(page);
      assert.deepEqual([table.name, table.count, table.rows, table.layers, table.frameSize], ['Pad → Bell → Choir', 320, 8, 5, 2048]);
      assert.equal(await page.getByTestId('frame-count').innerText(), '8 × 8 × 5');
    });
  });

  it('reads images in their workers and puts them on the first and last layer', async () => {
    await withPage(server, { init: recordToasts }, async (page) => {
      await openMorph(page);
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'), dialog(page).getByRole('button', { name: 'Image' }).click()]);
      await chooser.setFiles([
        { name: 'Rings.png', mimeType: 'image/png', buffer: rings() },
        { name: 'Ramp.png', mimeType: 'image/png', buffer: leftToRight() },
      ]);
      assert.deepEqual(await sourceNames(page), ['Rings', 'Ramp']);
      assert.deepEqual(await dialog(page).locator('li.source .kind').allInnerTexts(), ['Image', 'Image']);
      await until(
        async () => (await dialog(page).getByTestId('morph-note').innerText()) === '8 × 8 × 8 volume · 2 tables',
        'the result',
        30000,
      );
      const titles = await dialog(page)
        .getByRole('group', { name: 'Shown layer' })
        .getByRole('button')
        .evaluateAll((b) => b.map((x) => x.title));
      assert.equal(titles[0], 'Layer 1: Rings');
      assert.equal(titles[7], 'Layer 8: Ramp');
      assert.ok(titles.slice(1, 7).every((t, i) => t === `Layer ${i + 2} (morphed)`));
      await dialog(page).getByRole('button', { name: 'Create volume' }).click();
      await waitForToast(page, 'Morphed 2 tables through 8 layers');
      const table = await tableInfo(page);
      assert.deepEqual([table.name, table.count, table.rows, table.layers], ['Rings → Ramp', 512, 8, 8]);
      const keyedLayers = [...new Set(table.keyed.map((i) => Math.floor(i / 64)))];
      assert.deepEqual(keyedLayers, [0, 7]);
      assert.equal(table.keyed.length, 128);
    });
  });

  it('shows an image its worker cannot read as the error, and Create stays off', async () => {
    await withPage(server, { init: recordToasts }, async (page) => {
      await openMorph(page);
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'), dialog(page).getByRole('button', { name: 'Image' }).click()]);
      await chooser.setFiles([
        { name: 'Ramp.png', mimeType: 'image/png', buffer: leftToRight() },
        { name: 'Drawing.svg', mimeType: 'image/svg+xml', buffer: svgPicture() },
      ]);
      const error = dialog(page).getByTestId('morph-error');
      await until(async () => (await error.count()) === 1 && /^Drawing\.svg: /.test(await error.innerText()), 'the error', 30000);
      assert.equal(await dialog(page).getByRole('button', { name: 'Create volume' }).isDisabled(), true);
      await dialog(page).getByRole('button', { name: 'Remove' }).nth(1).click();
      assert.equal(await error.innerText(), 'Add at least two tables to morph between.');
    });
  });

  it('works inside the plug-in with the table being edited', async () => {
    await withPage(server, { plugin: true, init: recordToasts }, async (page) => {
      assert.equal(await page.getByRole('tree', { name: 'Wavetable library' }).count(), 0);
      await openMorph(page);
      await dialog(page).getByRole('button', { name: 'Current table' }).click();
      await dialog(page).getByRole('button', { name: 'Current table' }).click();
      assert.deepEqual(await sourceNames(page), ['Untitled', 'Untitled']);
      assert.deepEqual(await dialog(page).locator('li.source .kind').allInnerTexts(), ['64 frames', '64 frames']);
      await dialog(page).getByRole('combobox', { name: 'Columns' }).selectOption('4');
      await dialog(page).getByRole('combobox', { name: 'Rows' }).selectOption('2');
      await dialog(page).getByRole('radio', { name: 'Crossfade' }).click();
      await until(async () => dialog(page).getByRole('button', { name: 'Create volume' }).isEnabled(), 'the result');
      await dialog(page).getByRole('button', { name: 'Create volume' }).click();
      await waitForToast(page, 'Morphed 2 tables through 8 layers');
      const table = await tableInfo(page);
      assert.deepEqual([table.name, table.count, table.rows, table.layers], ['Untitled → Untitled', 64, 2, 8]);
    });
  });
});
