// The wavetable library in Chromium: saving to and opening from the browser's
// private storage (across a reload), renaming, duplicating, deleting a file and
// throwing a draft away, each after a confirmation.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { withTable } from './pageTable.mjs';
import { serveDist } from './server.mjs';
import { loadTable, until, untilValue, withPage } from './shellPage.mjs';
import { libraryFileBytes, libraryFiles, recordToasts, tableInfo, waitForToast } from './libraryPage.mjs';
import { installFakeDesktop } from './desktopFake.mjs';

let server;
before(async () => {
  server = await serveDist();
});
after(async () => {
  await server?.close();
});

/** Chunk id → size of a WAVE file. */
function wavChunks(bytes) {
  assert.equal(bytes.toString('latin1', 0, 4), 'RIFF');
  const chunks = new Map();
  for (let at = 12; at + 8 <= bytes.length;) {
    const size = bytes.readUInt32LE(at + 4);
    chunks.set(bytes.toString('latin1', at, at + 4), size);
    at += 8 + size + (size & 1);
  }
  return chunks;
}

const tree = (page) => page.getByRole('tree', { name: 'Wavetable library' });
const fileItem = (page, name) => tree(page).getByTitle(`Open ${name} · Export sends it to a device`, { exact: true });

describe('browser library', () => {
  it('saves, opens after a reload, renames and duplicates', async () => {
    await withPage(server, { init: recordToasts }, async (page) => {
      await tree(page).waitFor();
      assert.equal(await page.getByRole('button', { name: 'Add a folder' }).count(), 0);
      // The unsaved table sits in the browser library with its name field.
      const nameField = page.getByRole('textbox', { name: 'Name of the unsaved table' });
      await nameField.fill('Pad');
      assert.equal(await page.getByRole('textbox', { name: 'Table name' }).inputValue(), 'Pad');
      await nameField.press('Enter');
      await waitForToast(page, 'Saved Pad.wav');
      await fileItem(page, 'Pad').waitFor();
      const saved = await libraryFiles(page);
      assert.deepEqual(Object.keys(saved), ['Pad.wav']);
      const chunks = wavChunks(Buffer.from(await libraryFileBytes(page, 'Pad.wav'), 'base64'));
      assert.equal(chunks.get('data'), 64 * 2048 * 4);
      assert.ok(chunks.has('clm '));
      assert.ok(!chunks.has('wt3d'));

      // Another table replaces it; after a reload the file is still there.
      await loadTable(page, { name: 'Other', count: 8, size: 256 });
      await until(
        async () => (await page.getByRole('textbox', { name: 'Name of the unsaved table' }).count()) === 1,
        'a new unsaved table',
      );

      await page.reload();
      await tree(page).waitFor();
      await fileItem(page, 'Pad').click();
      await waitForToast(page, 'Opened Pad');
      let table = await tableInfo(page);
      assert.equal(table.name, 'Pad');
      assert.equal(table.count, 64);
      assert.deepEqual(table.origin, { rootId: 'browser', path: 'Pad.wav' });
      assert.equal(table.dirty, false);
      assert.ok(await fileItem(page, 'Pad').evaluate((b) => b.closest('.lib-row').classList.contains('open')));

      // Rename from the right-click menu: refused characters become "_", the table follows.
      await fileItem(page, 'Pad').click({ button: 'right' });
      await page.getByRole('menuitem', { name: 'Rename' }).click();
      const field = page.getByRole('textbox', { name: 'New name' });
      assert.equal(await field.inputValue(), 'Pad');
      await field.fill('B:1');
      await field.press('Enter');
      await fileItem(page, 'B_1').waitFor();
      table = await tableInfo(page);
      assert.equal(table.name, 'B:1');
      assert.deepEqual(table.origin, { rootId: 'browser', path: 'B_1.wav' });
      assert.deepEqual(Object.keys(await libraryFiles(page)), ['B_1.wav']);

      // Escape cancels a rename.
      await fileItem(page, 'B_1').click({ button: 'right' });
      await page.getByRole('menuitem', { name: 'Rename' }).click();
      await page.getByRole('textbox', { name: 'New name' }).fill('Nope');
      await page.getByRole('textbox', { name: 'New name' }).press('Escape');
      await fileItem(page, 'B_1').waitFor();

      // Duplicate from the file's actions button.
      await fileItem(page, 'B_1').hover();
      await tree(page).getByRole('button', { name: 'File actions' }).click();
      assert.equal(await page.getByRole('menuitem', { name: /Show in/ }).count(), 0);
      await page.getByRole('menuitem', { name: 'Duplicate' }).click();
      await waitForToast(page, 'Duplicated as B_1 copy.wav');
      await fileItem(page, 'B_1 copy').waitFor();
      const files = await libraryFiles(page);
      assert.deepEqual(Object.keys(files).sort(), ['B_1 copy.wav', 'B_1.wav']);
      assert.equal(await libraryFileBytes(page, 'B_1 copy.wav'), await libraryFileBytes(page, 'B_1.wav'));

      // An edit marks the open file; saving writes over it.
      await page.keyboard.press('Control+d');
      await until(async () => (await tableInfo(page)).dirty, 'an edit');
      await tree(page).getByText('edited').waitFor();
      await page.keyboard.press('Control+s');
      await waitForToast(page, 'Saved B:1');
      await until(async () => (await tree(page).getByText('edited').count()) === 0, 'the mark to go');
      assert.deepEqual(Object.keys(await libraryFiles(page)).sort(), ['B_1 copy.wav', 'B_1.wav']);
    });
  });

  // The files in the library's storage, polled: the browser removes the swap file of
  // an aborted write (".crswap") a moment after the write fails.
  const onlyFiles = (page, names) =>
    untilValue(
      async () => Object.keys(await libraryFiles(page)).sort(),
      (found) => JSON.stringify(found) === JSON.stringify(names),
      `the library to hold ${JSON.stringify(names)}`,
    );

  it('with the browser storage full says so, and a failed save leaves no file behind, also after a reload', async () => {
    await withPage(server, { init: recordToasts }, async (page) => {
      await tree(page).waitFor();
      // A quota of 100 kB: a table of 4 × 256 samples fits, the start-up table (64 × 2048) does not.
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Storage.overrideQuotaForOrigin', { origin: server.origin, quotaSize: 100_000 });
      const full = 'Couldn’t save: Not enough storage space in this browser.';

      await page.keyboard.press('Control+s');
      await waitForToast(page, full);
      await onlyFiles(page, []);

      await loadTable(page, { name: 'Small', count: 4, size: 256 });
      await page.keyboard.press('Control+s');
      await waitForToast(page, 'Saved Small.wav');
      const small = await libraryFileBytes(page, 'Small.wav');

      // The same file saved again, now too large for the storage: it keeps its bytes.
      await withTable(page, (t) =>
        t.apply(
          Array.from({ length: 64 }, () => new Float32Array(2048).fill(0.5)),
          { rows: 1, layers: 1 },
        ),
      );
      await page.evaluate(() => (window.__toasts = []));
      await page.keyboard.press('Control+s');
      await waitForToast(page, full);
      // A new file as well: "Other" is not left behind empty.
      await loadTable(page, { name: 'Other', count: 64, size: 2048 });
      await page.evaluate(() => (window.__toasts = []));
      await page.keyboard.press('Control+s');
      await waitForToast(page, full);
      await onlyFiles(page, ['Small.wav']);
      assert.equal(await libraryFileBytes(page, 'Small.wav'), small);

      await page.reload();
      await tree(page).waitFor();
      await fileItem(page, 'Small').waitFor();
      assert.equal(
        await tree(page)
          .getByTitle(/^Open /)
          .count(),
        1,
      );
      await onlyFiles(page, ['Small.wav']);
    });
  });

  it('deletes a file only after the user agrees, for good', async () => {
    await withPage(server, { init: recordToasts }, async (page) => {
      await tree(page).waitFor();
      const unsavedName = page.getByRole('textbox', { name: 'Name of the unsaved table' });
      await unsavedName.fill('Pad');
      await unsavedName.press('Enter');
      await waitForToast(page, 'Saved Pad.wav');
      await loadTable(page, { name: 'Other', count: 8, size: 256 });
      await unsavedName.fill('Bell');
      await unsavedName.press('Enter');
      await waitForToast(page, 'Saved Bell.wav');
      assert.deepEqual(Object.keys(await libraryFiles(page)).sort(), ['Bell.wav', 'Pad.wav']);

      const questions = [];
      let agree = false;
      page.on('dialog', (dialog) => {
        questions.push(dialog.message());
        void (agree ? dialog.accept() : dialog.dismiss());
      });

      // Cancelled: the file stays.
      await fileItem(page, 'Pad').click({ button: 'right' });
      assert.deepEqual(await page.getByRole('menuitem').allInnerTexts(), ['Duplicate', 'Rename', 'Delete']);
      await page.getByRole('menuitem', { name: 'Delete' }).click();
      await until(() => questions.length === 1, 'the question');
      assert.equal(questions[0], 'Delete “Pad.wav”? This can’t be undone.');
      await fileItem(page, 'Pad').waitFor();
      assert.deepEqual(Object.keys(await libraryFiles(page)).sort(), ['Bell.wav', 'Pad.wav']);

      // Agreed, from the file's actions button: the file leaves the tree and the storage.
      agree = true;
      await fileItem(page, 'Pad').hover();
      await fileItem(page, 'Pad').locator('xpath=..').getByRole('button', { name: 'File actions' }).click();
      await page.getByRole('menuitem', { name: 'Delete' }).click();
      await until(async () => (await fileItem(page, 'Pad').count()) === 0, 'the file to leave the tree');
      assert.equal(questions.length, 2);
      assert.deepEqual(Object.keys(await libraryFiles(page)), ['Bell.wav']);
      // The open table came from the other file and keeps it.
      assert.deepEqual((await tableInfo(page)).origin, { rootId: 'browser', path: 'Bell.wav' });

      await page.reload();
      await fileItem(page, 'Bell').waitFor();
      assert.equal(await fileItem(page, 'Pad').count(), 0);
      assert.deepEqual(Object.keys(await libraryFiles(page)), ['Bell.wav']);

      // Deleting the open table's file leaves the table as it was, without a file.
      await fileItem(page, 'Bell').click();
      await waitForToast(page, 'Opened Bell');
      await fileItem(page, 'Bell').click({ button: 'right' });
      await page.getByRole('menuitem', { name: 'Delete' }).click();
      await until(async () => (await fileItem(page, 'Bell').count()) === 0, 'the open file to leave the tree');
      assert.equal(questions.at(-1), 'Delete “Bell.wav”? This can’t be undone.');
      const table = await tableInfo(page);
      assert.deepEqual([table.name, table.count, table.origin], ['Bell', 8, null]);
      assert.equal(await unsavedName.inputValue(), 'Bell');
      assert.deepEqual(await libraryFiles(page), {});
    });
  });

  it('throws a draft away only after the user agrees', async () => {
    await withPage(server, { init: recordToasts }, async (page) => {
      await tree(page).waitFor();
      await page.getByRole('textbox', { name: 'Name of the unsaved table' }).fill('Sketch');
      await page.getByRole('button', { name: /^New/ }).click();
      await page.getByRole('menuitem', { name: /Empty table/ }).click();
      const draft = tree(page).getByTitle(/Click to go back to it/);
      await draft.waitFor();
      assert.match(await draft.innerText(), /Sketch/);

      const questions = [];
      let agree = false;
      page.on('dialog', (dialog) => {
        questions.push(dialog.message());
        void (agree ? dialog.accept() : dialog.dismiss());
      });
      await draft.hover();
      await tree(page).getByRole('button', { name: 'Throw this draft away' }).click();
      await until(() => questions.length === 1, 'the question');
      assert.equal(questions[0], 'Discard unsaved changes to “Sketch”?');
      assert.equal(await draft.count(), 1);
      agree = true;
      await draft.hover();
      await tree(page).getByRole('button', { name: 'Throw this draft away' }).click();
      await until(async () => (await draft.count()) === 0, 'the draft to go');

      // A draft brought back replaces the table (which becomes a draft in turn).
      await page.getByRole('textbox', { name: 'Name of the unsaved table' }).fill('Second');
      await page.getByRole('button', { name: /^New/ }).click();
      await page.getByRole('menuitem', { name: /Empty table/ }).click();
      await draft.click();
      assert.equal((await tableInfo(page)).name, 'Second');
    });
  });
});

describe('library folders in the desktop app', () => {
  it('adds a folder, saves into it, renames, shows a file and removes the folder', async () => {
    const seed = { folders: ['/home/me/Tables/Pads'], folderAnswers: ['/home/me/Tables'] };
    await withPage(server, { init: installFakeDesktop, initArg: seed }, async (page) => {
      await page.evaluate(recordToasts);
      const empty = page.getByText('Add a folder of wavetables to browse and save your tables.');
      await empty.waitFor();
      await page.getByRole('button', { name: 'Add folder', exact: true }).click();
      const root = tree(page).getByTitle('/home/me/Tables', { exact: true });
      await root.waitFor();
      assert.equal(await root.innerText(), 'Tables');
      await tree(page).getByText('Pads').waitFor();

      await page.getByRole('textbox', { name: 'Name of the unsaved table' }).fill('Pad');
      await page.getByRole('textbox', { name: 'Name of the unsaved table' }).blur();
      await page.keyboard.press('Control+s');
      await waitForToast(page, 'Saved Pad.wav');
      assert.ok(await page.evaluate(() => window.__desk.files.has('/home/me/Tables/Pad.wav')));

      await fileItem(page, 'Pad').click({ button: 'right' });
      assert.deepEqual(await page.getByRole('menuitem').allInnerTexts(), ['Duplicate', 'Rename', 'Show in Finder', 'Delete']);
      await page.getByRole('menuitem', { name: 'Show in Finder' }).click();
      await until(
        () => page.evaluate(() => window.__desk.calls.some((c) => c.command === 'reveal' && c.args.path === '/home/me/Tables/Pad.wav')),
        'the reveal',
      );

      await fileItem(page, 'Pad').click({ button: 'right' });
      await page.getByRole('menuitem', { name: 'Rename' }).click();
      await page.getByRole('textbox', { name: 'New name' }).fill('Warm Pad');
      await page.getByRole('textbox', { name: 'New name' }).press('Enter');
      await fileItem(page, 'Warm Pad').waitFor();
      assert.deepEqual(await page.evaluate(() => [...window.__desk.files.keys()]), ['/home/me/Tables/Warm Pad.wav']);
      assert.equal((await tableInfo(page)).name, 'Warm Pad');

      // "Save current table here" on a sub-folder writes a new file there.
      await tree(page).getByText('Pads').hover();
      await tree(page).getByRole('button', { name: 'Save current table here' }).nth(1).click();
      await waitForToast(page, 'Saved Warm Pad.wav');
      assert.ok(await page.evaluate(() => window.__desk.files.has('/home/me/Tables/Pads/Warm Pad.wav')));

      // Deleting asks with the app's own question, then removes the file on disk.
      await fileItem(page, 'Warm Pad').click({ button: 'right' });
      await page.getByRole('menuitem', { name: 'Delete' }).click();
      await until(async () => (await fileItem(page, 'Warm Pad').count()) === 0, 'the file to leave the tree');
      const deskCalls = await page.evaluate(() =>
        window.__desk.calls.filter((c) => c.command === 'dialog_ask' || c.command === 'fs_remove'),
      );
      assert.deepEqual(deskCalls, [
        {
          command: 'dialog_ask',
          args: {
            message: 'Delete “Warm Pad.wav”? This can’t be undone.',
            title: 'Lumentide',
            kind: 'warning',
            okLabel: 'Delete',
            cancelLabel: 'Cancel',
          },
        },
        { command: 'fs_remove', args: { path: '/home/me/Tables/Warm Pad.wav' } },
      ]);
      assert.deepEqual(await page.evaluate(() => [...window.__desk.files.keys()]), ['/home/me/Tables/Pads/Warm Pad.wav']);

      await root.hover();
      await tree(page).getByRole('button', { name: 'Remove from library (files stay on disk)' }).click();
      await empty.waitFor();
      assert.equal(await page.evaluate(() => window.__desk.files.size), 1);
    });
  });
});
