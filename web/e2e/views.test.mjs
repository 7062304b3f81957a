// The table views in Chromium: the 3-D view with its navigator (rotate, zoom, reset,
// presets, picking a frame), the frame strip with its span chips and popover, and the
// grid view. Row tables are the start-up table of the built page; grids and volumes
// are made from it through the page's own table model, on the dev server's page.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { serveDist } from './server.mjs';
import { serveDev, withTable } from './devPage.mjs';
import { until, withPage } from './shellPage.mjs';

let dist;
let dev;
before(async () => {
  [dist, dev] = await Promise.all([serveDist(), serveDev()]);
});
after(async () => {
  await Promise.all([dist?.close(), dev?.close()]);
});

const devPage = (options, run) =>
  withPage(dev, { ...options, init: () => localStorage.removeItem('lumentide.view3d') }, async (page, info) => {
    // The dev server compiles modules on first use: give the first page time.
    await page.getByTestId('frame-count').waitFor({ timeout: 120000 });
    await run(page, info);
  });

const readout = (page) => page.getByTestId('navigator-readout').innerText();
const editorFrame = (page) => page.getByTestId('editor-frame').innerText();
const chip = (page, a, b) => page.locator(`[data-span-chip="${a}-${b}"]`);
const stored = (page, key) => page.evaluate((k) => JSON.parse(localStorage.getItem(k)), key);

async function waitText(locator, expected, what) {
  await until(async () => (await locator.innerText()).trim() === expected, `${what} to read "${expected}"`);
}

/**
 * Where frame `frame`'s line is drawn in the 3-D view now: a whole-pixel point near
 * its line that picking gives to this frame (and so does every point a pixel away,
 * as mouse events carry whole pixels), worked out with the page's own scene builder.
 */
async function linePoint(page, frame) {
  return page.evaluate(async (frame) => {
    const { tableStore: t } = await import('/src/lib/table/tableModel.svelte.ts');
    const { view3dAngle, view3dPanZoom } = await import('/src/lib/views/view3dStore.svelte.ts');
    const { buildScene3d, pickFrame } = await import('/src/lib/views/scene3d.ts');
    const { palette3d } = await import('/src/lib/views/palettes.ts');
    const canvas = document.querySelector('[data-testid="view-3d"]');
    const cube = document.querySelector('[role="radio"][aria-checked="true"]')?.textContent?.trim() === 'Cube';
    const perLayer = t.cols * t.rows;
    const offset = cube ? 0 : t.layer * perLayer;
    const frames = cube ? t.frames : t.frames.slice(offset, offset + perLayer);
    const scene = buildScene3d({
      frames,
      cols: t.is2D ? t.cols : t.frameCount,
      layers: cube ? t.layers : 1,
      selected: t.selected - offset,
      angle: { ...view3dAngle },
      panZoom: { ...view3dPanZoom },
      width: canvas.clientWidth,
      height: canvas.clientHeight,
      levelColors: false,
      palette: palette3d(),
    });
    const line = scene.lines.find((l) => l.index === frame - offset);
    const rect = canvas.getBoundingClientRect();
    const sure = (x, y) => [-1, 0, 1].every((dx) => [-1, 0, 1].every((dy) => pickFrame(scene.lines, x + dx, y + dy) === frame - offset));
    for (let k = 0; k < line.points.length; k += 2) {
      const x = Math.round(rect.left + line.points[k]) - rect.left;
      const y = Math.round(rect.top + line.points[k + 1]) - rect.top;
      if (x > 100 && x < canvas.clientWidth - 110 && sure(x, y)) return { x: rect.left + x, y: rect.top + y };
    }
    return null;
  }, frame);
}

describe('3-D view and navigator', () => {
  it('rotates by drag, zooms by wheel, resets by double-click and saves the angle', async () => {
    await withPage(dist, {}, async (page) => {
      await page.getByTestId('view-3d').waitFor();
      assert.equal(await readout(page), '22° · 32°');
      const box = await page.getByTestId('view-3d').boundingBox();
      const x = box.x + box.width / 2 - 80;
      const y = box.y + box.height / 2;
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.mouse.move(x + 30, y + 10, { steps: 4 });
      await page.mouse.move(x + 60, y + 20, { steps: 4 });
      await page.mouse.up();
      // 60 px right and 20 px down at 0.008 rad per pixel
      const yaw = 0.38 + 60 * 0.008;
      const pitch = 0.55 + 20 * 0.008;
      await waitText(
        page.getByTestId('navigator-readout'),
        `${Math.round((yaw * 180) / Math.PI)}° · ${Math.round((pitch * 180) / Math.PI)}°`,
        'the readout',
      );
      const angle = await stored(page, 'lumentide.view3d');
      assert.ok(Math.abs(angle.yaw - yaw) < 1e-9 && Math.abs(angle.pitch - pitch) < 1e-9, JSON.stringify(angle));

      await page.mouse.move(x, y);
      await page.mouse.wheel(0, -200);
      await until(async () => / · 1\.3×$/.test(await readout(page)), 'a zoom of 1.3× in the readout');
      const scrolled = await page.evaluate(() => document.scrollingElement.scrollTop);
      assert.equal(scrolled, 0);

      await page.mouse.dblclick(x, y);
      await waitText(page.getByTestId('navigator-readout'), '22° · 32°', 'the readout after a reset');
    });
  });

  it('zooms by pinching with two fingers, keeping the midpoint', async () => {
    await withPage(dist, { hasTouch: true }, async (page) => {
      const box = await page.getByTestId('view-3d').boundingBox();
      const cdp = await page.context().newCDPSession(page);
      const y = Math.round(box.y + box.height / 2);
      const cx = Math.round(box.x + box.width / 2 - 60);
      const touch = (type, d) =>
        cdp.send('Input.dispatchTouchEvent', {
          type,
          touchPoints:
            type === 'touchEnd'
              ? []
              : [
                  { x: cx - d, y, id: 1 },
                  { x: cx + d, y, id: 2 },
                ],
        });
      await touch('touchStart', 20);
      for (const d of [25, 30, 35, 40]) await touch('touchMove', d);
      await touch('touchEnd', 40);
      // the fingers went from 40 px apart to 80 px: twice the zoom, and the angle did not turn
      await waitText(page.getByTestId('navigator-readout'), '22° · 32° · 2.0×', 'the pinched zoom');
    });
  });

  it('turns to an axis from its dot, orbits with the arrow keys and resets from the ball', async () => {
    await withPage(dist, {}, async (page) => {
      await page.getByRole('button', { name: 'Top — looking down on the table (+L: level)' }).click();
      await waitText(page.getByTestId('navigator-readout'), '0° · 90°', 'the top view');
      await page.getByRole('button', { name: 'Side — frames laid out left to right (+φ: phase)' }).click();
      await waitText(page.getByTestId('navigator-readout'), '90° · 0°', 'the side view');
      const ball = page.getByTestId('navigator-3d');
      await ball.focus();
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('ArrowDown');
      // 0.25 rad a key press, and the arrows don't reach the table
      await waitText(page.getByTestId('navigator-readout'), '76° · 14°', 'the readout after the keys');
      assert.equal(await editorFrame(page), 'Frame 1');
      // a click on the ball away from the dots and the axis lines to them
      const empty = await ball.evaluate((svg) => {
        const dots = [...svg.querySelectorAll('[data-preset] circle')].map((c) => [
          Number(c.getAttribute('cx')),
          Number(c.getAttribute('cy')),
        ]);
        const fromSegment = (x, y, [cx, cy]) => {
          const len2 = (cx - 42) ** 2 + (cy - 42) ** 2 || 1;
          const t = Math.max(0, Math.min(1, ((x - 42) * (cx - 42) + (y - 42) * (cy - 42)) / len2));
          return Math.hypot(x - 42 - t * (cx - 42), y - 42 - t * (cy - 42));
        };
        const rect = svg.getBoundingClientRect();
        for (let a = 0; a < 2 * Math.PI; a += 0.1) {
          const x = 42 + 22 * Math.cos(a);
          const y = 42 + 22 * Math.sin(a);
          if (dots.every((d) => Math.hypot(x - d[0], y - d[1]) > 12 && fromSegment(x, y, d) > 5))
            return { x: rect.left + x, y: rect.top + y };
        }
        return null;
      });
      assert.ok(empty, 'an empty place on the ball');
      await page.mouse.click(empty.x, empty.y);
      await waitText(page.getByTestId('navigator-readout'), '22° · 32°', 'the default angle');
    });
  });

  it('selects a frame by clicking its line, and opens the frame menu on it', async () => {
    await devPage({}, async (page) => {
      await page.getByTestId('view-3d').waitFor();
      // more room for the table: the lines spread apart
      await page.getByRole('button', { name: 'Minimize the frame editor' }).click();
      // The point is worked out again for each try: on a busy machine the view may
      // still be settling (a turn or the panel's new size) when the first one is taken.
      const clickFrame = async (frame) => {
        await until(
          async () => {
            const at = await linePoint(page, frame);
            assert.ok(at, `a point of frame ${frame + 1}'s line`);
            await page.mouse.click(at.x, at.y);
            return (await editorFrame(page)).trim() === `Frame ${frame + 1}`;
          },
          `the selected frame to read "Frame ${frame + 1}"`,
        );
      };
      // the front and the back line stand out of the stack
      await clickFrame(0);
      await clickFrame(63);
      // from the side the frames stand apart, left to right
      await page.getByRole('button', { name: 'Side — frames laid out left to right (+φ: phase)' }).click();
      await waitText(page.getByTestId('navigator-readout'), '90° · 0°', 'the side view');
      await clickFrame(40);
      await clickFrame(9);
      const at = await linePoint(page, 16);
      await page.mouse.click(at.x, at.y, { button: 'right' });
      await page.getByRole('menuitem', { name: 'Remove keyframe' }).waitFor();
      assert.equal(await editorFrame(page), 'Frame 17');
    });
  });

  it('shows every row of a grid in 3-D, and a volume as a cube, each from its own angle', async () => {
    await devPage({}, async (page) => {
      await withTable(page, (t) => t.resize(8, 8, true));
      await page.getByRole('radio', { name: '3D', exact: true }).click();
      await waitText(page.getByTestId('navigator-readout'), '0° · 46°', 'the grid angle');
      const at = await linePoint(page, 13);
      await page.mouse.click(at.x, at.y);
      await waitText(page.getByTestId('editor-frame'), 'Frame 6, 2', 'the cell clicked in 3-D');
      assert.match(await page.getByTestId('view-3d').getAttribute('title'), /^Every row in 3D/);

      await withTable(page, (t) => t.resize(4, 4, true, 4));
      await page.getByRole('radio', { name: 'Cube', exact: true }).click();
      await waitText(page.getByTestId('navigator-readout'), '26° · 22°', 'the cube angle');
      const corner = await linePoint(page, 63);
      await page.mouse.click(corner.x, corner.y);
      await waitText(page.getByTestId('editor-frame'), 'Frame 4, 4 · layer 4', 'the cell clicked in the cube');
    });
  });
});

describe('frame strip and keyframe spans', () => {
  for (const plugin of [false, true]) {
    it(`fills a span from its chip as one undo step, and undo empties it (${plugin ? 'plug-in' : 'stand-alone'})`, async () => {
      await withPage(dist, { plugin }, async (page) => {
        const first = chip(page, 0, 16);
        await waitText(first, '+Fill', 'the first chip');
        assert.equal(await first.getAttribute('title'), 'Fill frames 1 to 17 by morphing between the keyframes');
        await first.click();
        await waitText(first, 'Spectral · Even', 'the filled chip');
        assert.equal(await first.getAttribute('title'), 'Transition between frames 1 to 17 · click to change its timing and style');
        await page.getByRole('button', { name: 'Undo' }).click();
        await waitText(first, '+Fill', 'the chip after undo');
        assert.equal(await page.getByRole('button', { name: 'Undo' }).isDisabled(), true);
        await page.getByRole('button', { name: 'Redo' }).click();
        await waitText(first, 'Spectral · Even', 'the chip after redo');
      });
    });
  }

  it('selects a tile by click, toggles a keyframe from its diamond, and follows the selection', async () => {
    await withPage(dist, {}, async (page) => {
      const strip = page.getByTestId('frame-strip');
      await strip.getByRole('button', { name: 'Frame 4', exact: true }).click();
      assert.equal(await editorFrame(page), 'Frame 4');
      await strip.locator('[data-index="2"]').getByRole('button', { name: 'Keyframe (K)' }).click();
      assert.equal(await editorFrame(page), 'Frame 4');
      // frame 3 is now a keyframe: the span 1 … 17 splits into 1 … 3 and 3 … 17
      await chip(page, 0, 2).waitFor();
      await chip(page, 2, 16).waitFor();
      assert.equal(await chip(page, 0, 16).count(), 0);
      // the selected tile scrolls into view
      await page.keyboard.press('End');
      for (let i = 0; i < 60; i++) await page.keyboard.press('ArrowRight');
      await waitText(page.getByTestId('editor-frame'), 'Frame 64', 'the last frame');
      const tile = await strip.getByRole('button', { name: 'Frame 64', exact: true }).boundingBox();
      const view = await strip.boundingBox();
      assert.ok(tile.x + tile.width <= view.x + view.width + 1 && tile.x >= view.x, 'the last tile is in view');
    });
  });

  it('marks a span stale when a keyframe changes and edited when a frame between is redrawn', async () => {
    await devPage({}, async (page) => {
      const first = chip(page, 0, 16);
      await first.click();
      await waitText(first, 'Spectral · Even', 'the filled chip');
      // the frame editor redraws keyframe 17
      await withTable(page, (t) => {
        const next = t.frames.slice();
        next[16] = next[16].map((v) => v * 0.5);
        t.apply(next);
      });
      await waitText(first, 'Refill', 'the stale chip');
      assert.equal(await first.getAttribute('title'), 'A keyframe changed: refill frames 1 to 17');
      await first.click();
      await waitText(first, 'Spectral · Even', 'the refilled chip');
      await withTable(page, (t) => {
        const next = t.frames.slice();
        next[5] = new Float32Array(next[5].length);
        t.apply(next);
      });
      await waitText(first, 'Edited', 'the edited chip');

      // the popover of an edited span: its note, a new timing, Escape closes it
      await first.click();
      const popover = page.getByRole('dialog', { name: 'Transition from frame 1 to 17' });
      await popover.waitFor();
      await popover.getByText('Frames in between were edited by hand. Refilling replaces them.').waitFor();
      await popover.getByRole('button', { name: 'Ease in' }).click();
      await waitText(first, 'Spectral · Ease in', 'the chip with the new timing');
      await popover.getByRole('button', { name: 'Crossfade' }).click();
      await waitText(first, 'Crossfade · Ease in', 'the chip with the new style');
      await page.keyboard.press('Escape');
      await popover.waitFor({ state: 'detached' });
      // the span next to it has no transition of its own: it takes the last one
      const strip = await page.getByTestId('frame-strip').boundingBox();
      await page.mouse.move(strip.x + strip.width / 2, strip.y + 30);
      await page.mouse.wheel(1200, 0);
      await chip(page, 16, 32).click();
      await waitText(chip(page, 16, 32), 'Crossfade · Ease in', 'the next chip');
      // a second click on a chip closes its popover, and so does a press outside
      await first.click();
      await popover.waitFor();
      await first.click();
      await popover.waitFor({ state: 'detached' });
      await first.click();
      await popover.waitFor();
      await page.mouse.click(5, 400);
      await popover.waitFor({ state: 'detached' });
    });
  });

  it('bends a span’s curve by dragging its graph as one undo step', async () => {
    await devPage({}, async (page) => {
      const first = chip(page, 0, 16);
      await first.click();
      await waitText(first, 'Spectral · Even', 'the filled chip');
      await first.click();
      const popover = page.getByRole('dialog', { name: 'Transition from frame 1 to 17' });
      await popover.getByRole('button', { name: 'Ease out' }).click();
      const undoDepth = () => withTable(page, (t) => t.capture().undo.length);
      const before = await undoDepth();
      const graph = await popover.getByTestId('span-graph').boundingBox();
      await page.mouse.move(graph.x + 90, graph.y + 40);
      await page.mouse.down();
      await page.mouse.move(graph.x + 90, graph.y + 60, { steps: 5 });
      await page.mouse.move(graph.x + 90, graph.y + 80, { steps: 5 });
      await page.mouse.up();
      assert.equal(await undoDepth(), before + 1);
      const amount = await page.evaluate(async () => (await import('/src/lib/spans/spanStore.svelte.ts')).spanStore.get(0, 16).amount);
      assert.ok(Math.abs(amount - 1) < 1e-9, `downward raises the bend of "Ease out" (0.6 + 40 ÷ 80, at most 1): ${amount}`);
      assert.equal(await popover.getByRole('slider').inputValue(), '1');
    });
  });
});

describe('grid view', () => {
  /** The centre of cell (c, r) of the grid view, from its layout: strips of 18 and 15 px, 3 px gaps. */
  async function cellCentre(page, c, r, cols = 8, rows = 8) {
    const box = await page.getByTestId('grid-view').boundingBox();
    const w = (box.width - 18 - 3 * (cols + 1)) / cols;
    const h = (box.height - 15 - 3 * (rows + 1)) / rows;
    return { x: box.x + 18 + 3 + c * (w + 3) + w / 2, y: box.y + 15 + 3 + r * (h + 3) + h / 2, box };
  }

  it('selects cells and lines, toggles keyframes and moves the audition position', async () => {
    await devPage({}, async (page) => {
      await withTable(page, (t) => t.resize(8, 8, true));
      const cell = await cellCentre(page, 3, 2);
      await page.mouse.click(cell.x, cell.y);
      await waitText(page.getByTestId('editor-frame'), 'Frame 4, 3', 'the clicked cell');
      // a column number: the column's cells become the selection, the focus stays
      await page.mouse.click(cell.x, cell.box.y + 7);
      await until(async () => (await withTable(page, (t) => t.targets.join(','))) === '3,11,19,27,35,43,51,59', 'the column');
      assert.equal(await editorFrame(page), 'Frame 4, 3');
      // a row number with Shift: rows 3 … 6 (from the focus's row)
      const row6 = await cellCentre(page, 0, 5);
      await page.keyboard.down('Shift');
      await page.mouse.click(cell.box.x + 6, row6.y);
      await page.keyboard.up('Shift');
      assert.equal(await withTable(page, (t) => t.targets.length), 32);
      await page.mouse.click(cell.box.x + 6, cell.box.y + 6);
      assert.equal(await withTable(page, (t) => t.targets.length), 64);
      // double-click toggles the keyframe
      const other = await cellCentre(page, 5, 6);
      await page.mouse.dblclick(other.x, other.y);
      await page.getByTestId('editor-key').waitFor();
      assert.equal(await withTable(page, (t) => t.keys[6 * 8 + 5]), true);
      // a drag moves the audition position (centre to centre of the cells) and, following, the selection
      const from = await cellCentre(page, 0, 0);
      const to = await cellCentre(page, 7, 7);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 6 });
      await page.mouse.up();
      const position = await page.evaluate(async () => {
        const { audition } = await import('/src/lib/shell/audition.svelte.ts');
        return { x: audition.x, y: audition.y };
      });
      assert.ok(Math.abs(position.x - 0.5) < 0.01 && Math.abs(position.y - 0.5) < 0.01, JSON.stringify(position));
      assert.match(await editorFrame(page), /^Frame [45], [45]$/);
    });
  });

  it('works the same inside the plug-in', async () => {
    await devPage({ plugin: true }, async (page) => {
      await withTable(page, (t) => t.resize(4, 16, true));
      const cell = await cellCentre(page, 2, 9, 4, 16);
      await page.mouse.click(cell.x, cell.y);
      await waitText(page.getByTestId('editor-frame'), 'Frame 3, 10', 'the clicked cell');
    });
  });
});
