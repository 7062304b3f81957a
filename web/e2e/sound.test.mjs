// The Sound panel as a person uses it: every section edited with the mouse and the
// keys, the settings saved when a gesture ends, and kept across a reload.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser } from './browser.mjs';
import { serveDist } from './server.mjs';
import { untilValue } from './shellPage.mjs';
import { openSoundPanel, storedSynth } from './soundPage.mjs';
import { testFolders } from './testFolders.mjs';

const { shots } = testFolders('sound');

let server;
before(async () => {
  server = await serveDist();
});
after(async () => {
  await server?.close();
});

/** Runs `fn` with a fresh stand-alone page (or, with `plugin`, one inside the plug-in) showing the Sound tab. */
async function withPanel(fn, { plugin = false } = {}) {
  const browser = await openBrowser({ viewport: { width: 1280, height: 1000 } });
  try {
    const page = browser.context.pages()[0] ?? (await browser.context.newPage());
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    if (plugin) {
      await page.addInitScript(() => {
        window.__LUMENTIDE_PLUGIN__ = true;
        window.__posted = [];
        Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: (t) => window.__posted.push(t) }) });
      });
    }
    await page.goto(`${server.origin}/`);
    const panel = await openSoundPanel(page);
    await fn(page, panel);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
}

async function centre(locator) {
  const box = await locator.boundingBox();
  assert.ok(box, 'element has a box');
  return { x: box.x + box.width / 2, y: box.y + box.height / 2, box };
}

describe('Sound panel', () => {
  it('edits every section with the mouse and keys and keeps the settings across a reload', async () => {
    await withPanel(async (page, panel) => {
      // Envelope 1: drag the attack handle to the right; the value is saved only on release.
      const attack = panel.locator('[data-handle="a"]');
      const a0 = await centre(attack);
      await page.mouse.move(a0.x, a0.y);
      await page.mouse.down();
      await page.mouse.move(a0.x + 30, a0.y, { steps: 5 });
      assert.equal(await storedSynth(page), null, 'nothing is saved during the drag');
      await page.mouse.up();
      const afterAttack = await untilValue(
        () => storedSynth(page),
        (s) => s !== null,
        'saved after the drag',
      );
      assert.ok(afterAttack.adsr.a > 0.05, `attack grew: ${afterAttack.adsr.a}`);
      // Decay handle: Up raises the sustain by 0.03.
      await panel.locator('[data-handle="d"]').focus();
      await page.keyboard.press('ArrowUp');
      await untilValue(
        () => storedSynth(page),
        (s) => s.adsr.s === 0.83,
        'sustain raised by a key',
      );
      assert.match(await panel.locator('.values').first().innerText(), /S 83%/);

      // Envelope 2: the release handle, by keys.
      await panel.getByRole('tab', { name: 'Env 2' }).click();
      await panel.locator('[data-handle="r"]').focus();
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('ArrowLeft');
      const env2 = await untilValue(
        () => storedSynth(page),
        (s) => s.adsr2.r < 0.6,
        'release of envelope 2 shortened',
      );
      assert.equal(env2.adsr.s, 0.83, 'envelope 1 untouched');

      // Filter: "Low", then the handle dragged to the top (+24 dB) and a key to the right.
      await panel.getByRole('button', { name: 'Low', exact: true }).click();
      await untilValue(
        () => storedSynth(page),
        (s) => s.filter.type === 'lowpass',
        'low-pass saved',
      );
      const knob = panel.getByRole('slider', { name: 'Cutoff (left and right) and resonance (up and down)' });
      const k0 = await centre(knob);
      await page.mouse.move(k0.x, k0.y);
      await page.mouse.down();
      await page.mouse.move(k0.x, k0.y - 200, { steps: 6 });
      await page.mouse.up();
      await untilValue(
        () => storedSynth(page),
        (s) => s.filter.resonance === 0.99,
        'resonance 0.99 at the top',
      );
      await knob.focus();
      const before = (await storedSynth(page)).filter.cutoff;
      await page.keyboard.press('ArrowRight');
      await untilValue(
        () => storedSynth(page),
        (s) => s.filter.cutoff === Math.round(before * 2 ** (1 / 6)),
        'cutoff a sixth of an octave up',
      );

      // LFO 1: shape, polarity, tempo sync, length and tempo.
      await panel
        .getByRole('button', { name: /^LFO 1/ })
        .first()
        .click();
      const popover = page.getByRole('dialog', { name: 'LFO 1' });
      await popover.getByRole('button', { name: 'Saw' }).click();
      await popover.getByRole('button', { name: '+ Unipolar' }).click();
      await popover.getByRole('button', { name: 'Tempo sync' }).click();
      await untilValue(
        () => storedSynth(page),
        (s) => s.lfos[0].sync === 4,
        'a 0.5 Hz LFO at 120 BPM syncs to a bar',
      );
      await popover.getByRole('slider').focus();
      await page.keyboard.press('ArrowRight');
      await untilValue(
        () => storedSynth(page),
        (s) => s.lfos[0].sync === 2,
        'one length shorter: 1/2',
      );
      const tempo = popover.getByRole('spinbutton', { name: 'Tempo in BPM' });
      await tempo.fill('5');
      await tempo.press('Enter');
      assert.equal(await tempo.inputValue(), '120', 'a tempo below 20 is refused');
      await tempo.fill('90');
      await tempo.press('Enter');
      await untilValue(
        () => storedSynth(page),
        (s) => s.tempo === 90,
        'tempo 90 saved',
      );
      await page.keyboard.press('Escape');
      await popover.waitFor({ state: 'detached' });
      assert.match(
        await panel
          .getByRole('button', { name: /^LFO 1/ })
          .first()
          .innerText(),
        /1\/2 \+/,
      );

      // Routes: add two, drag one, move another to a new source and target, remove the envelope's.
      await panel.getByRole('button', { name: 'Routes', exact: true }).click();
      await panel.getByRole('button', { name: 'Add route' }).click();
      await panel.getByRole('button', { name: 'Add route' }).click();
      const rows = panel.locator('.route');
      assert.equal(await rows.count(), 3);
      const xSlider = rows.nth(1).getByRole('slider');
      const x0 = await centre(xSlider);
      await page.mouse.move(x0.x, x0.y);
      await page.mouse.down();
      await page.mouse.move(x0.x + x0.box.width * 0.2, x0.y, { steps: 4 });
      await page.mouse.up();
      const routed = await untilValue(
        () => storedSynth(page),
        (s) => s.mod.lfo[0].x > 0.3,
        'LFO 1 → X dragged up',
      );
      assert.equal(routed.mod.lfo[0].x, Math.round(routed.mod.lfo[0].x * 100) / 100, 'rounded on release');
      await rows.nth(2).getByRole('combobox', { name: 'Source' }).selectOption({ label: 'Wheel' });
      await rows.nth(2).getByRole('combobox', { name: 'Target' }).selectOption({ label: 'Pitch' });
      await rows.nth(2).getByRole('slider').focus();
      await page.keyboard.press('ArrowLeft');
      await untilValue(
        () => storedSynth(page),
        (s) => s.mod.wheel.pitch === -0.05,
        'wheel → pitch keyed down',
      );
      assert.match(await rows.nth(2).getByRole('slider').innerText(), /-0\.06 st/);
      await rows.nth(0).getByRole('button', { name: 'Remove this route' }).click();
      await untilValue(
        () => storedSynth(page),
        (s) => s.mod.env.amp === 0,
        'env 1 → amp removed',
      );
      assert.equal(await rows.count(), 2);

      // Matrix: key one cell, double-click another back to 0.
      await panel.getByRole('button', { name: 'Matrix', exact: true }).click();
      const cell = panel.getByRole('slider', { name: 'Velocity → Cutoff' });
      await cell.focus();
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('Shift+ArrowRight');
      await untilValue(
        () => storedSynth(page),
        (s) => s.mod.vel.cutoff === 0.06,
        'velocity → cutoff keyed',
      );
      await panel.getByRole('slider', { name: 'LFO 1 → X' }).dblclick();
      await untilValue(
        () => storedSynth(page),
        (s) => s.mod.lfo[0].x === 0,
        'double-click sets 0',
      );

      // CC numbers: clamped to 127, stored whole.
      const ccA = panel.getByRole('spinbutton', { name: 'A' });
      await ccA.fill('200');
      await ccA.press('Enter');
      await untilValue(
        () => storedSynth(page),
        (s) => s.cc[0] === 127,
        'CC A clamped',
      );
      assert.equal(await ccA.inputValue(), '127');
      assert.equal(await panel.getByRole('slider', { name: 'CC 127 → X' }).count(), 1, 'the CC row names its number');

      const saved = await storedSynth(page);
      await page.reload();
      const again = await openSoundPanel(page);
      assert.deepEqual(await storedSynth(page), saved);
      assert.match(await again.locator('.values').first().innerText(), /S 83%/);
      assert.equal(await again.getByRole('button', { name: 'Low', exact: true }).getAttribute('aria-pressed'), 'true');
      assert.match(await again.getByText(/^Resonance /).innerText(), /Resonance 99%/);
      assert.equal(await again.getByRole('button', { name: 'Matrix', exact: true }).getAttribute('aria-pressed'), 'true');
      assert.equal(await again.getByRole('slider', { name: 'Velocity → Cutoff' }).getAttribute('aria-valuetext'), '+6%');
      assert.match(
        await again
          .getByRole('button', { name: /^LFO 1/ })
          .first()
          .getAttribute('title'),
        /LFO 1: Saw, 1\/2/,
      );
      assert.equal(await again.getByRole('spinbutton', { name: 'A' }).inputValue(), '127');
      await again.getByRole('button', { name: 'Routes', exact: true }).click();
      assert.deepEqual(
        await again
          .locator('.route')
          .evaluateAll((rows) => rows.map((row) => [...row.querySelectorAll('select')].map((s) => s.selectedOptions[0].textContent))),
        [
          ['Velocity', 'Cutoff'],
          ['Wheel', 'Pitch'],
        ],
      );
    });
  });

  it('keeps a route’s bar under the pointer when its swing clips, so a double-click on it resets it', async () => {
    await withPanel(async (page, panel) => {
      await panel.getByRole('button', { name: 'Add route' }).click();
      const bar = panel.getByRole('slider', { name: 'LFO 1 → X' });
      const note = panel.getByText(/^The X swing runs past the end of the table/);
      const first = await centre(bar);
      const at = { x: first.box.x + first.box.width * 0.9, y: first.y };
      const lfoToX = () => storedSynth(page).then((s) => s?.mod.lfo[0].x ?? 0);

      // A click far right swings X past the table's start: the note waits, and nothing moves.
      await page.mouse.click(at.x, at.y);
      await untilValue(lfoToX, (x) => x > 0.5, 'LFO 1 → X set by the click');
      assert.deepEqual((await centre(bar)).box, first.box, 'the bar stays under the pointer');
      assert.equal(await note.count(), 0);
      await page.mouse.dblclick(at.x, at.y);
      await untilValue(lfoToX, (x) => x === 0, 'the double-click resets the amount');
      assert.deepEqual((await centre(bar)).box, first.box);

      // Set again and move up to the X row: the note shows, and the routes below it move down.
      await page.mouse.click(at.x, at.y);
      await untilValue(lfoToX, (x) => x > 0.5, 'LFO 1 → X set again');
      const xRow = await centre(panel.locator('.row[data-axis="x"]'));
      await page.mouse.move(at.x, xRow.y, { steps: 4 });
      await note.waitFor();
      const moved = await centre(bar);
      assert.ok(moved.box.y > first.box.y + 20, `the routes moved down: ${moved.box.y} from ${first.box.y}`);
      await page.screenshot({ path: `${shots}route-clip-note.png` });

      // Back on the bar: the double-click resets it, and the note leaves only once the pointer is up again.
      const back = { x: moved.box.x + moved.box.width * 0.9, y: moved.y };
      await page.mouse.move(back.x, back.y, { steps: 4 });
      await page.mouse.dblclick(back.x, back.y);
      await untilValue(lfoToX, (x) => x === 0, 'the double-click resets it again');
      assert.deepEqual((await centre(bar)).box, moved.box);
      assert.equal(await note.count(), 1);
      await page.mouse.move(at.x, xRow.y, { steps: 4 });
      await note.waitFor({ state: 'detached' });
    });
  });

  it('pressing far from the handle turns an off filter on and moves the cutoff there', async () => {
    await withPanel(async (page, panel) => {
      const plot = panel.getByRole('group', { name: "Filter response over the frame's spectrum" });
      const { box } = await centre(plot);
      await page.mouse.click(box.x + box.width * 0.25, box.y + 30);
      const s = await untilValue(
        () => storedSynth(page),
        (v) => v !== null,
        'saved after the press',
      );
      assert.equal(s.filter.type, 'lowpass');
      assert.ok(s.filter.cutoff > 20 && s.filter.cutoff < 200, `cutoff near a quarter of the axis: ${s.filter.cutoff}`);
      assert.ok(s.filter.resonance > 0.5);
    });
  });

  it('Reset puts everything back and rebuilds the route list', async () => {
    await withPanel(async (page, panel) => {
      await panel.getByRole('button', { name: 'Routes', exact: true }).click();
      await panel.getByRole('button', { name: 'Add route' }).click();
      assert.equal(await panel.locator('.route').count(), 2);
      await panel.getByRole('button', { name: 'High', exact: true }).click();
      await panel.getByRole('button', { name: 'Reset' }).click();
      const s = await untilValue(
        () => storedSynth(page),
        (v) => v?.filter.type === 'off',
        'reset saved',
      );
      assert.equal(s.mod.env.amp, 1);
      assert.equal(await panel.locator('.route').count(), 1);
    });
  });

  it('inside the plug-in the LFO follows the DAW’s tempo and the MIDI section is not shown', async () => {
    await withPanel(
      async (page, panel) => {
        await panel
          .getByRole('button', { name: /^LFO 2/ })
          .first()
          .click();
        const popover = page.getByRole('dialog', { name: 'LFO 2' });
        await popover.getByRole('button', { name: 'Tempo sync' }).click();
        await popover.getByText('Follows your DAW’s tempo.').waitFor();
        assert.equal(await popover.getByRole('spinbutton').count(), 0);
        assert.equal(
          await popover.getByRole('button', { name: 'Tempo sync' }).getAttribute('title'),
          'Runs at a note length of the DAW’s tempo, in step with the bar while it plays',
        );
        assert.equal(await panel.getByText('MIDI input').count(), 0);
      },
      { plugin: true },
    );
  });
});
