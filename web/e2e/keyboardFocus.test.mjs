// A keyboard user steps a control on: every select, slider, number field, check
// box, radio set and button group of the Inspector, the Sound panel, their
// popovers and the dialogs, stand-alone and in plug-in mode. For each: focus
// it, press the key that changes it, and the value changes and the focus stays
// on it; press again and it steps on.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { openInspector } from './buildPage.mjs';
import { markControls, prepareKey, readControl, restoreControl } from './keyControls.mjs';
import { layoutStates, storeRoutes } from './layoutStates.mjs';
import { withTable } from './pageTable.mjs';
import { serveDist } from './server.mjs';
import { loadTable, until, untilValue, withPage } from './shellPage.mjs';

let server;
before(async () => {
  server = await serveDist();
});
after(async () => {
  await server?.close();
});

const state = (name) => layoutStates.find((s) => s.name === name);
const modal = '[aria-modal="true"]';

/**
 * The parts of the page, each with the element that holds its controls and how
 * it opens and closes (mostly the layout test's states).
 */
const places = [
  { name: 'Inspector (row)', root: '[data-testid="inspector"]', open: (page) => openInspector(page) },
  {
    name: 'Inspector (grid)',
    root: '[data-testid="inspector"]',
    async open(page) {
      await loadTable(page, { name: 'Grid', count: 64, size: 256, rows: 8 });
      await openInspector(page);
    },
  },
  { name: 'size picker', root: '[data-testid="size-picker"]', state: 'size-picker' },
  { name: 'span popover', root: '[role="dialog"][aria-label^="Transition"]', state: 'span-popover' },
  { name: 'Sound panel (routes)', root: '[data-testid="sound-panel"]', state: 'sound-routes' },
  { name: 'Sound panel (matrix)', root: '[data-testid="sound-panel"]', state: 'sound-matrix' },
  { name: 'LFO popover', root: '[role="dialog"][aria-label="LFO 1"]', state: 'lfo-popover' },
  {
    name: 'LFO popover (tempo sync)',
    root: '[role="dialog"][aria-label="LFO 1"]',
    async open(page, plugin) {
      await state('lfo-popover').open(page, plugin);
      await page.getByRole('dialog', { name: 'LFO 1' }).getByRole('button', { name: 'Tempo sync' }).click();
    },
    async close(page) {
      await page.getByRole('dialog', { name: 'LFO 1' }).getByRole('button', { name: 'Free' }).click();
      await state('lfo-popover').close(page);
    },
  },
  { name: 'Modulation matrix', root: modal, state: 'matrix-dialog' },
  { name: 'Build', root: modal, state: 'build' },
  { name: 'Sample', root: modal, state: 'sample' },
  { name: 'Image', root: modal, state: 'image' },
  { name: 'Morph', root: modal, state: 'morph' },
  { name: 'Export', root: modal, state: 'export' },
  { name: 'Settings', root: modal, state: 'settings' },
];

/** Controls whose keys are not their kind's: the sustain handle moves up and down. */
const keysOf = { 'slider “Sustain”': ['ArrowUp', 'ArrowDown'] };

/** Controls whose value shows in the table: the effect slider springs back to 0 and leaves its effect on the frames. */
const shownInTable = new Set(['range “Effect amount”']);

/** Presses a key, or a few in turn. */
async function press(page, keys) {
  for (const key of [keys].flat()) await page.keyboard.press(key);
}

/** A mark without its number: the control's kind and label, as the tables above name it. */
const nameOf = (mark) => mark.replace(/ \(\d+\)$/, '');

/** What the control shows, and where the focus is. */
async function read(page, mark) {
  const reading = await readControl(page, mark);
  if (!shownInTable.has(nameOf(mark))) return reading;
  const frame = await withTable(page, (t) => Array.from(t.frames[t.selected]).join());
  return { ...reading, value: frame };
}

/** No busy overlay on the page. */
const idle = async (page) => (await page.locator('[aria-busy="true"]').count()) === 0;

/** One key press on the control: answers its fault, or the new reading and the way it went. */
async function step(page, where, mark, last, from) {
  const again = last !== null;
  const key = await prepareKey(page, { mark, again, last: last?.way, keys: keysOf[nameOf(mark)] });
  if (key === null) return { skipped: true };
  await press(page, key.key);
  const what = `${where} ${nameOf(mark)}: ${again ? 'a second' : 'the'} ${[key.key].flat().join(' then ')}`;
  try {
    await untilValue(
      () => read(page, mark),
      (r) => r.value !== from.value,
      what,
    );
  } catch {
    return { fault: `${what} changed nothing (the focus is on ${(await read(page, mark)).active})` };
  }
  await until(() => idle(page), 'the busy overlay to go', 30000);
  const now = await read(page, mark);
  if (!now.focused) return { fault: `${what}: the focus went to ${now.active}` };
  return { reading: now, way: key.way };
}

/** At most this many controls in one part of the page (a control that makes itself anew would come back for ever). */
const mostControls = 400;

/**
 * Steps every control of one part of the page twice, and puts back the choices
 * that switch what the part shows; answers the faults and the controls seen.
 */
async function stepAll(page, place) {
  const faults = [];
  const seen = [];
  while (seen.length < mostControls) {
    const mark = (await markControls(page, place.root)).find((m) => !seen.includes(m));
    if (mark === undefined) break;
    seen.push(mark);
    const start = await read(page, mark);
    const first = await step(page, place.name, mark, null, start);
    if (first.fault) faults.push(first.fault);
    if (first.fault || first.skipped) continue;
    const second = await step(page, place.name, mark, first, first.reading);
    if (second.fault) faults.push(second.fault);
    await restoreControl(page, { mark, value: start.value });
    await until(() => idle(page), 'the busy overlay to go', 30000);
  }
  if (seen.length >= mostControls) faults.push(`${place.name}: controls keep coming (${seen.slice(-3).join(', ')})`);
  return { faults, seen };
}

describe('keyboard focus', { concurrency: true }, () => {
  for (const plugin of [false, true]) {
    it(`a control the keyboard changes keeps the focus (${plugin ? 'in the plug-in' : 'stand-alone'})`, async (t) => {
      const faults = [];
      await withPage(server, { plugin, init: storeRoutes }, async (page) => {
        for (const place of places) {
          const part = place.state === undefined ? place : state(place.state);
          if (plugin && part.standalone) continue;
          await part.open(page, plugin);
          const found = await stepAll(page, place);
          assert.ok(found.seen.length > 0, `${place.name} shows no control`);
          t.diagnostic(`${place.name}: ${found.seen.map(nameOf).join(', ')}`);
          faults.push(...found.faults);
          await part.close?.(page);
        }
      });
      assert.deepEqual(faults, []);
    });
  }
});
