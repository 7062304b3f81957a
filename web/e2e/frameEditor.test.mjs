// The frame editor, its bars and the harmonics editor, used with a real pointer in
// the built page: every tool's drag, the frame menu with copy and paste, zoom, and
// a harmonics drag measured by the library's own spectrum analysis.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { serveDist } from './server.mjs';
import { until, withPage } from './shellPage.mjs';
import { readTable } from './pageTable.mjs';
import { loadLumencore } from './lumencore.mjs';
import { drag, editorPoint } from './frameEditorPage.mjs';

let server;
let lib;
before(async () => {
  server = await serveDist();
  lib = await loadLumencore();
});
after(async () => {
  await server?.close();
});

const at = (frame, phase) => frame[Math.round(phase * (frame.length - 1))];

async function chooseTool(page, name) {
  await page.getByRole('radio', { name }).click();
}

/** Waits until the table's frame `index` differs from `before`, then returns it. */
async function changedFrame(page, index, before) {
  let frame;
  await until(async () => {
    frame = (await readTable(page, [index])).frames[0];
    return frame.some((v, i) => v !== before[i]);
  }, `frame ${index} to change`);
  return frame;
}

describe('frame editor tools', () => {
  it('the pencil draws the stroke into the focused frame as one undo step', async () => {
    await withPage(server, {}, async (page) => {
      const { frames } = await readTable(page, [0]);
      await chooseTool(page, 'Pencil');
      await drag(page, [await editorPoint(page, 0.3, 0.5), await editorPoint(page, 0.6, -0.5)], 4);
      const drawn = await changedFrame(page, 0, frames[0]);
      assert.ok(Math.abs(at(drawn, 0.3) - 0.5) < 0.03, `start ${at(drawn, 0.3)}`);
      assert.ok(Math.abs(at(drawn, 0.45)) < 0.03, `middle ${at(drawn, 0.45)}`);
      assert.ok(Math.abs(at(drawn, 0.6) + 0.5) < 0.03, `end ${at(drawn, 0.6)}`);
      // A fast stroke leaves no gaps: every sample between the points lies on the line.
      const from = Math.round(0.31 * 2047);
      const to = Math.round(0.59 * 2047);
      for (let i = from; i <= to; i++) assert.ok(Math.abs(drawn[i]) <= 0.53, `sample ${i} ${drawn[i]}`);
      assert.equal(at(drawn, 0.8), at(frames[0], 0.8));
      await page.getByRole('button', { name: 'Undo' }).click();
      const undone = await readTable(page, [0]);
      assert.deepEqual(undone.frames[0], frames[0]);
      assert.equal(undone.canUndo, false);
    });
  });

  it('the line draws a straight line from the press to the release', async () => {
    await withPage(server, {}, async (page) => {
      const { frames } = await readTable(page, [0]);
      await chooseTool(page, 'Line');
      await drag(page, [await editorPoint(page, 0.1, 0.8), await editorPoint(page, 0.5, 0.2), await editorPoint(page, 0.9, -0.8)]);
      const drawn = await changedFrame(page, 0, frames[0]);
      for (const [phase, value] of [
        [0.1, 0.8],
        [0.3, 0.4],
        [0.5, 0],
        [0.9, -0.8],
      ])
        assert.ok(Math.abs(at(drawn, phase) - value) < 0.03, `at ${phase}: ${at(drawn, phase)}`);
      assert.equal(at(drawn, 0.95), at(frames[0], 0.95));
    });
  });

  it('the curve tool bends the frame with a dragged handle and applies a template from its bar', async () => {
    await withPage(server, {}, async (page) => {
      const { frames } = await readTable(page, [0]);
      await chooseTool(page, 'Curve');
      await page.getByTestId('curve-bar').waitFor();
      // The handle at a quarter of the cycle sits on the sine's crest.
      await drag(page, [await editorPoint(page, 0.25, 1), await editorPoint(page, 0.25, 0.5)]);
      const bent = await changedFrame(page, 0, frames[0]);
      assert.ok(Math.abs(at(bent, 0.25) - 0.5) < 0.03, `bent crest ${at(bent, 0.25)}`);
      assert.equal(at(bent, 0.75), at(frames[0], 0.75));
      await page.getByRole('button', { name: 'Envelope' }).click();
      await page.getByRole('button', { name: 'Ramp ↘' }).click();
      const ramped = await changedFrame(page, 0, bent);
      assert.ok(Math.abs(at(ramped, 0.75)) < Math.abs(at(bent, 0.75)) * 0.4, 'the ramp fades the second half');
    });
  });

  it('with "Half-wave" limits, the view tool’s limit handles re-clip the frame as they move', async () => {
    await withPage(server, {}, async (page) => {
      const { frames } = await readTable(page, [0]);
      await page.getByRole('button', { name: 'Limits' }).click();
      await page.getByRole('button', { name: 'Half-wave' }).click();
      const clipped = await changedFrame(page, 0, frames[0]);
      assert.equal(Math.min(...clipped), 0);
      await chooseTool(page, 'Harmonics');
      await page.getByTestId('harmonics-editor').waitFor();
      // The upper limit handle at a quarter of the cycle, dragged down to half the height.
      await drag(page, [await editorPoint(page, 0.25, 1), await editorPoint(page, 0.25, 0.5)]);
      const lowered = await changedFrame(page, 0, clipped);
      assert.ok(Math.abs(at(lowered, 0.25) - 0.5) < 0.05, `crest ${at(lowered, 0.25)}`);
    });
  });

  it('a region confines the pencil', async () => {
    await withPage(server, {}, async (page) => {
      const { frames } = await readTable(page, [0]);
      await page.getByRole('button', { name: 'Region' }).click();
      await drag(page, [await editorPoint(page, 0.5, 0), await editorPoint(page, 0.75, 0)]);
      await page.getByRole('button', { name: 'Clear region' }).waitFor();
      await drag(page, [await editorPoint(page, 0.2, 0), await editorPoint(page, 0.9, 0)], 12);
      const drawn = await changedFrame(page, 0, frames[0]);
      assert.equal(at(drawn, 0.3), at(frames[0], 0.3));
      assert.equal(at(drawn, 0.85), at(frames[0], 0.85));
      assert.ok(Math.abs(at(drawn, 0.6)) < 0.01);
    });
  });

  it('the wheel zooms about the pointer and "Fit" shows the whole cycle again', async () => {
    await withPage(server, {}, async (page) => {
      const p = await editorPoint(page, 0.5, 0);
      await page.mouse.move(p.x, p.y);
      await page.mouse.wheel(0, -400);
      const zoom = page.getByTestId('editor-zoom');
      await zoom.waitFor();
      assert.match(await zoom.textContent(), /^\d+\.\d×$/);
      await page.getByRole('button', { name: 'Fit' }).click();
      await zoom.waitFor({ state: 'detached' });
    });
  });
});

describe('frame menu', () => {
  it('copies a wave and pastes it into another frame', async () => {
    await withPage(server, {}, async (page) => {
      const before = await readTable(page, [0, 1]);
      const p = await editorPoint(page, 0.5, 0);
      await page.mouse.click(p.x, p.y, { button: 'right' });
      await page.getByRole('menuitem', { name: 'Copy wave' }).click();
      await page.keyboard.press('ArrowRight');
      await until(async () => (await readTable(page)).selected === 1, 'frame 2 to be focused');
      await page.mouse.click(p.x, p.y, { button: 'right' });
      await page.getByRole('menuitem', { name: 'Paste wave' }).click();
      const pasted = await changedFrame(page, 1, before.frames[1]);
      assert.deepEqual(pasted, before.frames[0]);
      await page.mouse.click(p.x, p.y, { button: 'right' });
      await page.getByRole('menuitem', { name: 'Invert' }).click();
      const inverted = await changedFrame(page, 1, pasted);
      assert.deepEqual(
        inverted,
        pasted.map((v) => -v),
      );
    });
  });

  it('shows the shape entries and row edits', async () => {
    await withPage(server, { plugin: true }, async (page) => {
      const p = await editorPoint(page, 0.5, 0);
      await page.mouse.click(p.x, p.y, { button: 'right' });
      const menu = page.getByRole('menu');
      await menu.waitFor();
      const names = await menu.getByRole('menuitem').allTextContents();
      for (const label of [
        'Copy wave',
        'Paste wave',
        'Sine',
        'Pulse',
        'Normalize',
        'Remove DC',
        'Clear',
        'Duplicate frame',
        'Delete frame',
      ])
        assert.ok(
          names.some((n) => n.includes(label)),
          `menu has ${label}: ${names.join(' | ')}`,
        );
      assert.equal(await menu.getByRole('menuitem', { name: 'Paste wave' }).isDisabled(), true);
    });
  });
});

describe('harmonics editor', () => {
  it('a drag across the bars raises those harmonics in the frame’s spectrum', async () => {
    await withPage(server, {}, async (page) => {
      const { frames } = await readTable(page, [0]);
      const before = lib.frameMagnitudes(Float32Array.from(frames[0]));
      assert.ok(before[3] < 1e-3 && before[5] < 1e-3);
      await chooseTool(page, 'Harmonics');
      const bars = page.getByTestId('harmonics-editor');
      await bars.waitFor();
      const box = await bars.boundingBox();
      const slot = box.width / 64;
      // Along the top from bar 3 to bar 5, then down bar 5 to half height (a quarter of the level scale).
      await drag(page, [
        { x: box.x + 2.5 * slot, y: box.y + 1 },
        { x: box.x + 4.5 * slot, y: box.y + 1 },
        { x: box.x + 4.5 * slot, y: box.y + box.height / 2 },
      ]);
      const after = lib.frameMagnitudes(Float32Array.from(await changedFrame(page, 0, frames[0])));
      assert.ok(Math.abs(after[1] - before[1]) < 1e-3, `fundamental ${after[1]}`);
      assert.ok(after[3] > 0.9, `harmonic 3 ${after[3]}`);
      assert.ok(after[4] > 0.9, `harmonic 4 ${after[4]}`);
      assert.ok(Math.abs(after[5] - 0.25) < 0.05, `harmonic 5 ${after[5]}`);
      assert.ok(after[6] < 1e-3, `harmonic 6 ${after[6]}`);
    });
  });

  it('the phase bar aligns the phases of the selected frames as one step', async () => {
    await withPage(server, {}, async (page) => {
      await chooseTool(page, 'Harmonics');
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('Control+a');
      await until(async () => (await readTable(page)).targets.length === 64, 'all frames selected');
      const before = await readTable(page, [1]);
      await page.getByRole('button', { name: 'Align', exact: true }).click();
      const aligned = lib.framePhases(Float32Array.from(await changedFrame(page, 1, before.frames[0])));
      for (const k of [1, 2, 3]) assert.ok(Math.abs(aligned[k]) < 1e-2, `phase ${k}: ${aligned[k]}`);
      await page.getByRole('button', { name: 'Minimize peak' }).click();
      await page
        .getByRole('status')
        .filter({ hasText: /Peaks lowered|Peaks were already/ })
        .waitFor();
    });
  });
});
