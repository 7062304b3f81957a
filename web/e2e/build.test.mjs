// The Build dialog and the Inspector in Chromium, as a person uses them: presets,
// attributes and a live preview, "Create table" and undo; an effect dragged over a
// selection; the size picker's picks, cancel and undo; in the stand-alone page and
// inside the plug-in.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { listenToOscillators, openBuildDialog, openInspector, oscillatorRms, readTable } from './buildPage.mjs';
import { loadLumencore } from './lumencore.mjs';
import { withEngine } from './pageEngine.mjs';
import { withTable } from './pageTable.mjs';
import { serveDist } from './server.mjs';
import { loadTable, until, withPage } from './shellPage.mjs';

let server;
before(async () => {
  server = await serveDist();
});
after(async () => {
  await server?.close();
});

const shape = (page) => page.getByTestId('frame-count').innerText();
const toast = (page) =>
  page
    .getByRole('status')
    .innerText()
    .catch(() => '');

/** Polls until the preview's view looks different from `before` (a screenshot of it). */
async function previewChanges(dialog, before, what) {
  const preview = dialog.getByTestId('build-preview').locator('.view');
  let now = before;
  await until(async () => {
    now = await preview.screenshot({ animations: 'disabled' });
    return !now.equals(before);
  }, what);
  return now;
}

/** Drags a range input's thumb from its centre by `dx` pixels with the mouse, then lets go. */
async function dragSlider(page, slider, dx, { release = true } = {}) {
  const box = await slider.boundingBox();
  assert.ok(box, 'the slider has a box');
  const y = box.y + box.height / 2;
  const x = box.x + box.width / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx / 2, y, { steps: 4 });
  await page.mouse.move(x + dx, y, { steps: 4 });
  if (release) await page.mouse.up();
}

for (const plugin of [false, true]) {
  const setting = plugin ? 'plug-in' : 'stand-alone';

  describe(`Build dialog (${setting})`, () => {
    it('previews the settings as they change, builds one undoable table, and undo brings the old one back', async () => {
      await withPage(server, { plugin }, async (page) => {
        const before = await readTable(page);
        const dialog = await openBuildDialog(page);
        await dialog.getByRole('button', { name: 'Tone grid' }).click();
        assert.equal(await dialog.getByRole('button', { name: 'Tone grid' }).getAttribute('aria-pressed'), 'true');
        const preview = dialog.getByTestId('build-preview');
        await until(async () => (await preview.getAttribute('data-frames')) === '64', 'the 8 × 8 result');
        let look = await preview.locator('.view').screenshot({ animations: 'disabled' });

        // A manual change drops the preset's highlight and is previewed.
        await dialog.getByLabel('Columns', { exact: true }).selectOption('4');
        assert.equal(await dialog.getByRole('button', { name: 'Tone grid' }).getAttribute('aria-pressed'), 'false');
        await until(async () => (await preview.getAttribute('data-frames')) === '32', 'the 4 × 8 result');
        look = await previewChanges(dialog, look, 'the preview of 4 × 8');

        // Another attribute across, then its range dragged.
        await dialog.getByLabel('Across (X) attribute').selectOption({ label: 'Fold' });
        assert.equal(await dialog.locator('[data-axis="x"] .amount').innerText(), 'sine fold 80%');
        // Pressed in the middle (0) and dragged left: the negative side's wording.
        await dragSlider(page, dialog.getByLabel('Across (X) range'), -40);
        assert.match(await dialog.locator('[data-axis="x"] .amount').innerText(), /^triangle fold \d+%$/);
        look = await previewChanges(dialog, look, 'the preview of the fold');

        // Too many frames: the error replaces the preview and "Create table" is off.
        await dialog.getByRole('radio', { name: '3D' }).click();
        await dialog.getByLabel('Columns', { exact: true }).selectOption('16');
        await dialog.getByLabel('Rows', { exact: true }).selectOption('16');
        await dialog.getByLabel('Layers', { exact: true }).and(page.locator('select')).selectOption('8');
        await dialog.getByRole('alert').filter({ hasText: 'Tables can hold 1–1024 frames.' }).waitFor();
        assert.equal(await dialog.getByRole('button', { name: 'Create table' }).isDisabled(), true);
        await dialog.getByLabel('Layers', { exact: true }).and(page.locator('select')).selectOption('2');
        await dialog.getByLabel('Columns', { exact: true }).selectOption('8');
        await dialog.getByLabel('Rows', { exact: true }).selectOption('8');
        await until(async () => (await preview.getAttribute('data-frames')) === '128', 'the 8 × 8 × 2 result');
        await dialog.getByRole('tab', { name: '2' }).click();
        assert.equal(await dialog.getByRole('tab', { name: '2' }).getAttribute('aria-selected'), 'true');

        await dialog.getByRole('button', { name: 'Create table' }).click();
        await dialog.waitFor({ state: 'detached' });
        await until(async () => (await toast(page)) === 'Built 8 × 8 × 2 volume', 'the toast');
        assert.equal(await shape(page), '8 × 8 × 2');
        const built = await readTable(page);
        assert.equal(built.count, 128);
        assert.deepEqual(built.keyed, [], 'no keyframes carried over');
        // The seed sat in the middle: column 4, row 4, layer 1.
        assert.equal(built.selected, 3 * 8 + 3);
        assert.equal(await page.getByTestId('editor-frame').innerText(), 'Frame 4, 4 · layer 1');

        await page.getByRole('button', { name: 'Undo', exact: true }).click();
        assert.equal(await shape(page), '64 frames');
        const undone = await readTable(page);
        assert.deepEqual(undone.energy, before.energy);
        assert.deepEqual(undone.keyed, before.keyed);
        assert.equal(undone.canUndo, false);
      });
    });

    it('Cancel, Escape and the close button leave the table alone; the classic form builds keyed frames', async () => {
      await withPage(server, { plugin }, async (page) => {
        for (const close of [
          (d) => d.getByRole('button', { name: 'Cancel' }).click(),
          () => page.keyboard.press('Escape'),
          (d) => d.getByRole('button', { name: 'Close (Esc)' }).click(),
        ]) {
          const dialog = await openBuildDialog(page);
          await dialog.getByRole('button', { name: 'Wavefold' }).click();
          await close(dialog);
          await dialog.waitFor({ state: 'detached' });
        }
        assert.equal((await readTable(page)).canUndo, false);

        const dialog = await openBuildDialog(page);
        await dialog.getByRole('button', { name: 'Classic morph' }).click();
        await dialog.getByText('Sine → triangle → saw → square → pulse, spectrally morphed.').waitFor();
        await dialog.getByLabel('Frames').fill('9');
        await dialog.getByLabel('Frames').press('Tab');
        await until(async () => (await dialog.getByTestId('build-preview').getAttribute('data-frames')) === '9', 'nine frames');
        await dialog.getByRole('button', { name: 'Create table' }).click();
        await until(async () => (await shape(page)) === '9 frames', 'the classic morph of 9');
        assert.deepEqual((await readTable(page)).keyed, [0, 2, 4, 6, 8]);
      });
    });
  });
}

describe('Build for (stand-alone)', () => {
  it('locks the shape to the device, keeps the choice across a reload and resamples to its frame size', async () => {
    await withPage(server, {}, async (page) => {
      let dialog = await openBuildDialog(page);
      await dialog.getByLabel('Build for').selectOption('waveedit');
      await dialog.getByText('E352 / E370 (WaveEdit) reads an 8 × 8 grid of 256-sample waves, so the shape is set for it.').waitFor();
      assert.equal(await dialog.getByRole('radio', { name: '3D' }).isDisabled(), true);
      assert.equal(await dialog.getByLabel('Columns', { exact: true }).isDisabled(), true);
      assert.equal(await page.evaluate(() => localStorage.getItem('lumentide.buildFor')), 'waveedit');
      await dialog.getByRole('button', { name: 'Cancel' }).click();

      await page.reload();
      await page.getByTestId('frame-count').waitFor();
      dialog = await openBuildDialog(page);
      assert.equal(await dialog.getByLabel('Build for').inputValue(), 'waveedit');
      await dialog.getByRole('button', { name: 'Create table' }).click();
      await until(async () => (await shape(page)) === '8 × 8', 'the 8 × 8 grid');
      const t = await readTable(page);
      assert.equal(t.frameSize, 256);
      assert.equal(t.count, 64);
    });
  });
});

/** The page position of the centre of cell (c, r) of a grid view (with its line strips when `strips`). */
async function cellCentre(grid, cols, rows, c, r, strips = false) {
  const box = await grid.boundingBox();
  assert.ok(box, 'the grid view has a box');
  const [left, top] = strips ? [18, 15] : [0, 0];
  const w = (box.width - left - 3 * (cols + 1)) / cols;
  const h = (box.height - top - 3 * (rows + 1)) / rows;
  return { x: box.x + left + 3 + c * (w + 3) + w / 2, y: box.y + top + 3 + r * (h + 3) + h / 2 };
}

describe('Build preview (stand-alone)', () => {
  it('clicking a frame holds it, clicking it again lets go; a drag holds the point under the pointer; Scan goes back', async () => {
    await withPage(server, {}, async (page) => {
      const dialog = await openBuildDialog(page);
      await dialog.getByRole('button', { name: 'Tone grid' }).click();
      const status = dialog.getByTestId('build-status');
      const idle = 'Click a frame to hear it alone, or drag between frames · replaces the current table (undoable)';
      await until(async () => (await dialog.getByTestId('build-preview').getAttribute('data-frames')) === '64', 'the grid');
      const grid = dialog.getByTestId('grid-view');
      await grid.waitFor();
      assert.equal(await status.innerText(), idle);

      const cell = await cellCentre(grid, 8, 8, 2, 1);
      await page.mouse.click(cell.x, cell.y);
      await until(async () => (await status.innerText()).startsWith('Playing frame 3, 2'), 'the held frame');
      await page.mouse.click(cell.x, cell.y);
      await until(async () => (await status.innerText()) === idle, 'the frame let go');

      const from = await cellCentre(grid, 8, 8, 0, 0);
      const to = await cellCentre(grid, 8, 8, 7, 6);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 5 });
      await page.mouse.move(to.x, to.y, { steps: 5 });
      await page.mouse.up();
      await until(async () => (await status.innerText()).startsWith('Playing frame 8, 7'), 'the dragged position');
      await dialog.getByRole('button', { name: 'Scan' }).click();
      await until(async () => (await status.innerText()) === idle, 'scanning again');

      // A row shows the 3-D view: clicking a line holds that frame.
      await dialog.getByRole('button', { name: 'Wavefold' }).click();
      const view = dialog.getByTestId('view-3d');
      await view.waitFor();
      const box = await view.boundingBox();
      // The preview may still be building the row when the view first shows: a click
      // that finds no line yet is tried again (a second click on a held line would let go,
      // so each click first waits a while for its answer).
      const held = async () => /^Playing frame \d+\b/.test(await status.innerText());
      await until(async () => {
        await page.mouse.click(box.x + box.width * 0.5, box.y + box.height * 0.55);
        return until(held, 'the held row frame', 3000).then(
          () => true,
          () => false,
        );
      }, 'the held row frame');
      await dialog.getByRole('button', { name: 'Scan' }).click();

      // In a volume the held frame names its layer.
      await dialog.getByRole('button', { name: 'Tone cube' }).click();
      await dialog.getByRole('tab', { name: '3' }).click();
      await until(async () => (await dialog.getByTestId('build-preview').getAttribute('data-frames')) === '256', 'the volume');
      const corner = await cellCentre(grid, 8, 8, 7, 0);
      await page.mouse.click(corner.x, corner.y);
      await until(async () => (await status.innerText()).startsWith('Playing frame 8, 1, 3'), 'the held frame of layer 3');
      // A new shape keeps the held place: the last column is now column 4.
      await dialog.getByLabel('Columns', { exact: true }).selectOption('4');
      await until(async () => (await status.innerText()).startsWith('Playing frame 4, 1, 3'), 'the hold in the new shape');
      // An error lets it go.
      await dialog.getByLabel('Columns', { exact: true }).selectOption('16');
      await dialog.getByLabel('Rows', { exact: true }).selectOption('16');
      await dialog.getByLabel('Layers', { exact: true }).and(page.locator('select')).selectOption('8');
      await until(async () => (await status.innerText()) === idle, 'the hold dropped');
    });
  });
});

describe('Build preview sound (stand-alone)', () => {
  it('plays the result through the page audio engine, holds a clicked frame, and stops with the dialog', async () => {
    await withPage(server, { init: listenToOscillators }, async (page) => {
      const dialog = await openBuildDialog(page);
      await dialog.getByRole('button', { name: 'Tone grid' }).click();
      const preview = dialog.getByRole('button', { name: 'Preview', exact: true });
      await preview.click();
      await dialog.getByRole('button', { name: 'Stop', exact: true }).waitFor();
      await until(async () => (await oscillatorRms(page)) > 0.01, 'the preview to sound', 20000);
      const playing = await withEngine(page, (e) => ({ previewing: e.previewing, note: e.note, held: e.previewHeld }));
      assert.deepEqual(playing, { previewing: true, note: 48, held: null });

      // Holding a frame: the engine holds that place; Scan lets go.
      const grid = dialog.getByTestId('grid-view');
      const cell = await cellCentre(grid, 8, 8, 7, 1);
      await page.mouse.click(cell.x, cell.y);
      await until(async () => (await withEngine(page, (e) => e.previewHeld))?.x === 1, 'the held place');
      assert.deepEqual(await withEngine(page, (e) => e.previewHeld), { x: 1, y: 1 / 7 });
      await dialog.getByRole('button', { name: 'Scan' }).click();
      await until(async () => (await withEngine(page, (e) => e.previewHeld)) === null, 'scanning again');

      // Stop, then a click on a frame starts the preview held there. The first
      // frame is a loud one; the frame held above is a faint, bright one whose
      // level at this pitch lies under the threshold once the glide has settled.
      await dialog.getByRole('button', { name: 'Stop', exact: true }).click();
      await until(async () => (await oscillatorRms(page)) < 1e-4, 'silence after Stop', 20000);
      assert.equal(await withEngine(page, (e) => e.previewing), false);
      const first = await cellCentre(grid, 8, 8, 0, 0);
      await page.mouse.click(first.x, first.y);
      await until(async () => (await withEngine(page, (e) => e.previewing)) === true, 'the preview started by a held frame');
      assert.deepEqual(await withEngine(page, (e) => e.previewHeld), { x: 0, y: 0 });
      await until(async () => (await oscillatorRms(page)) > 0.01, 'the held frame to sound', 20000);

      // Closing the dialog ends the preview.
      await dialog.getByRole('button', { name: 'Cancel' }).click();
      await until(async () => (await withEngine(page, (e) => e.previewing)) === false, 'the preview stopped');
      await until(async () => (await oscillatorRms(page)) < 1e-4, 'silence after closing', 20000);
    });
  });
});

describe('Inspector effect over a large table', () => {
  it('lets go of the slider over 512 frames of 4096 samples: the frames land as the library computes them, in one undo step', async () => {
    const lib = await loadLumencore();
    await withPage(server, {}, async (page) => {
      await loadTable(page, { name: 'Large', count: 512, size: 4096 });
      const inspector = await openInspector(page);
      await inspector.getByRole('button', { name: 'Select all' }).click();
      const picked = [0, 137, 511];
      const original = await withTable(page, (t, picked) => picked.map((i) => Array.from(t.frames[i])), picked);
      // One step of the keyboard: moved to 0.01 and let go at once, before any preview.
      const slider = inspector.getByLabel('Effect amount');
      await slider.focus();
      await page.evaluate(() => {
        window.__busyLabels = [];
        new MutationObserver(() => {
          const label = document.querySelector('[aria-busy="true"] [role="status"]')?.textContent?.trim();
          if (label && !window.__busyLabels.includes(label)) window.__busyLabels.push(label);
        }).observe(document.body, { childList: true, subtree: true, characterData: true });
      });
      await page.keyboard.press('ArrowRight');
      await until(
        async () => (await withTable(page, (t) => t.canUndo)) && (await page.locator('[aria-busy="true"]').count()) === 0,
        'the frames landed',
      );
      const landed = await withTable(page, (t, picked) => picked.map((i) => Array.from(t.frames[i])), picked);
      picked.forEach((_, k) => {
        const expected = lib.applyAttr(Float32Array.from(original[k]), 10, 0.01);
        assert.deepEqual(
          new Uint32Array(Float32Array.from(landed[k]).buffer),
          new Uint32Array(expected.buffer),
          `frame ${picked[k] + 1} bit for bit`,
        );
      });
      assert.equal(await slider.inputValue(), '0');
      // The page stayed still under the busy overlay while they landed.
      assert.deepEqual(await page.evaluate(() => window.__busyLabels), ['Applying low-pass…']);
      await withTable(page, (t) => t.undo());
      const undone = await withTable(
        page,
        (t, picked) => ({ frames: picked.map((i) => Array.from(t.frames[i])), canUndo: t.canUndo }),
        picked,
      );
      assert.deepEqual(undone, { frames: original, canUndo: false });
    });
  });
});

for (const plugin of [false, true]) {
  const setting = plugin ? 'plug-in' : 'stand-alone';

  describe(`Inspector (${setting})`, () => {
    it('drags an effect over a selection: one undo step, only the targets change, and the slider springs back', async () => {
      await withPage(server, { plugin }, async (page) => {
        const inspector = await openInspector(page);
        // An 8 × 8 grid; frames 11 to 14 selected in the grid view (Shift extends from the focused frame).
        await withTable(page, (t) => t.apply(t.frames, { rows: 8 }));
        const grid = page.getByRole('region', { name: 'Table panel' }).getByTestId('grid-view');
        await grid.waitFor();
        const first = await cellCentre(grid, 8, 8, 2, 1, true);
        const last = await cellCentre(grid, 8, 8, 5, 1, true);
        await page.mouse.click(first.x, first.y);
        await page.keyboard.down('Shift');
        await page.mouse.click(last.x, last.y);
        await page.keyboard.up('Shift');
        assert.equal(await inspector.getByTestId('selection-header').innerText(), '4 frames');
        await inspector.getByText('Applies to the 4 selected frames.').waitFor();
        await inspector.getByLabel('Effect', { exact: true }).selectOption({ label: 'Band-pass' });
        const before = await readTable(page);
        const slider = inspector.getByLabel('Effect amount');
        assert.equal(
          await slider.getAttribute('title'),
          'Drag to apply band-pass to the 4 selected frames; let go to keep it (one undo step). It springs back so you can drag again to add more.',
        );
        await dragSlider(page, slider, 70, { release: false });
        await until(async () => /^high band \d+%$/.test(await inspector.getByTestId('effect-text').innerText()), 'the live wording');
        await page.mouse.up();
        await until(async () => (await inspector.getByTestId('effect-text').innerText()) === 'drag to apply', 'the slider back at rest');
        assert.equal(await slider.inputValue(), '0');
        const after = await readTable(page);
        after.energy.forEach((e, i) => {
          if (i >= 10 && i <= 13) assert.notEqual(e, before.energy[i], `frame ${i + 1} changed`);
          else assert.equal(e, before.energy[i], `frame ${i + 1} kept`);
        });
        await page.getByRole('button', { name: 'Undo', exact: true }).click();
        assert.deepEqual((await readTable(page)).energy, before.energy);
        const depth = (await readTable(page)).undoDepth;

        // Released where it started: no undo step.
        await dragSlider(page, slider, 0);
        assert.equal((await readTable(page)).undoDepth, depth);

        // "Just frame 3, 2" drops the selection; a shape goes into the focused frame only.
        await inspector.getByRole('button', { name: 'Just frame 3, 2' }).click();
        await inspector.getByRole('button', { name: 'square' }).click();
        const squared = await readTable(page);
        assert.deepEqual(squared.targets, [10]);
        assert.notEqual(squared.energy[10], before.energy[10]);
        assert.equal(squared.energy[11], before.energy[11]);
      });
    });

    it('changes the size with the picker: picks replace each other, one undo goes back to the row; Escape cancels', async () => {
      await withPage(server, { plugin }, async (page) => {
        const inspector = await openInspector(page);
        const trigger = inspector.getByRole('button', { name: /1 row · 64 frames/ });
        await trigger.click();
        const picker = page.getByTestId('size-picker');
        await picker.getByText('Pick a size; the table changes right away.').waitFor();
        await picker.getByRole('radio', { name: 'Grid' }).click();
        const matrix = page.getByTestId('size-matrix');
        await matrix.locator('[data-cell="7,7"]').hover();
        assert.equal(await page.getByTestId('size-hover').innerText(), '8 × 8 · 64 frames');
        await matrix.locator('[data-cell="7,7"]').click();
        await until(async () => (await shape(page)) === '8 × 8', 'the 8 × 8 grid');
        assert.equal(await page.getByTestId('size-note').innerText(), 'Frames rewrapped in order. Nothing recalculated.');
        await matrix.locator('[data-cell="3,3"]').click();
        await until(async () => (await shape(page)) === '4 × 4', 'the 4 × 4 grid');
        assert.equal(await page.getByTestId('size-note').innerText(), 'Keyframes spread over 16 and the gaps morphed (spectral).');
        await picker.getByRole('button', { name: 'Done' }).click();
        await picker.waitFor({ state: 'detached' });
        await inspector.getByRole('button', { name: /4 × 4 grid · 16 frames/ }).waitFor();

        await page.getByRole('button', { name: 'Undo', exact: true }).click();
        assert.equal(await shape(page), '64 frames');
        assert.equal((await readTable(page)).canUndo, false);

        // A volume from the selects, then Escape puts the row back.
        await trigger.click();
        await picker.getByRole('radio', { name: 'Volume' }).click();
        await picker.getByLabel('Layers', { exact: true }).selectOption('16');
        await until(async () => (await shape(page)) === '8 × 8 × 16', 'the 8 × 8 × 16 volume');
        await picker
          .getByText('Veldra plays volumes of up to 1024 frames; this one has 1024.')
          .waitFor({ state: 'detached' })
          .catch(() => {});
        await picker.getByLabel('Columns', { exact: true }).selectOption('16');
        await until(async () => (await shape(page)) === '16 × 8 × 16', 'the 16 × 8 × 16 volume');
        await picker.getByText('Veldra plays volumes of up to 1024 frames; this one has 2048.').waitFor();
        await page.keyboard.press('Escape');
        await picker.waitFor({ state: 'detached' });
        await until(async () => (await shape(page)) === '64 frames', 'the row again');
        assert.equal((await readTable(page)).canUndo, false);

        // Fill all fills the row's spans between its keyframes as one undo step.
        await inspector.getByRole('button', { name: 'Fill all' }).click();
        await until(async () => (await toast(page)) === 'Filled between keyframes', 'the fill toast');
        assert.equal((await readTable(page)).canUndo, true);
        await page.getByRole('button', { name: 'Undo', exact: true }).click();

        // The frame size select resamples the table.
        await inspector.getByLabel('Samples per frame').selectOption('512');
        await until(async () => (await readTable(page)).frameSize === 512, 'the 512-sample frames');
      });
    });

    it('shows a one-frame table of 16 samples as it is: its own frame size in the select, and counts of one singular', async () => {
      await withPage(server, { plugin }, async (page) => {
        const inspector = await openInspector(page);
        await loadTable(page, { count: 1, size: 16 });
        await until(async () => (await shape(page)) === '1 frame', 'the one-frame table');
        assert.equal(await page.getByTestId('frame-count').getAttribute('title'), '1 frame of 16 samples');
        await inspector.getByRole('button', { name: /1 row · 1 frame ▾/ }).waitFor();
        const select = inspector.getByLabel('Samples per frame');
        assert.equal(await select.inputValue(), '16');
        assert.deepEqual(await select.locator('option').allInnerTexts(), ['16', '256', '512', '1024', '2048', '4096']);
        if (!plugin) {
          await page.getByRole('button', { name: 'Export', exact: true }).click();
          assert.equal(await page.getByTestId('export-summary').innerText(), '1 frame × 16 samples');
          await page.keyboard.press('Escape');
        }
        await select.selectOption('256');
        await until(async () => (await readTable(page)).frameSize === 256, 'the 256-sample frame');
        assert.deepEqual(await select.locator('option').allInnerTexts(), ['256', '512', '1024', '2048', '4096']);
      });
    });
  });
}
