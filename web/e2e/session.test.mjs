// The page inside the plug-in, against a recording `window.ipc`: what it posts
// at start-up and after the plug-in's replies, with the echoes it must not send.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { serveDist } from './server.mjs';
import { engineDo, pluginTable } from './sessionPage.mjs';
import { reply, until, withPage } from './shellPage.mjs';
import { openSoundPanel } from './soundPage.mjs';

let server;
before(async () => {
  server = await serveDist();
});
after(async () => {
  await server?.close();
});

/** Everything the page posted, parsed, without the ticks. */
const posted = (page) =>
  page.evaluate(() => window.__posted.map((t) => JSON.parse(t)).filter((m) => m.type !== 'tick' && m.type !== 'zoom'));

const route = (over = {}) => ({ x: 0, y: 0, z: 0, cutoff: 0, res: 0, pitch: 0, amp: 0, ...over });
/** Synth settings as the plug-in writes them: every member, keys in byte order. */
const pluginSynth = {
  adsr: { a: 0.004999999888241291, d: 0.20000000298023224, r: 0.25, s: 0.800000011920929 },
  adsr2: { a: 0.30000001192092896, d: 0.800000011920929, r: 0.6000000238418579, s: 0.30000001192092896 },
  cc: [16, 17, 18],
  filter: { cutoff: 2000, resonance: 0.20000000298023224, type: 'off' },
  lfos: [
    { rate: 0.5, shape: 'sine', sync: 0, unipolar: false },
    { rate: 2, shape: 'triangle', sync: 0, unipolar: false },
    { rate: 0.10000000149011612, shape: 'sine', sync: 0, unipolar: false },
  ],
  mod: {
    cc: [route(), route(), route()],
    env: route({ amp: 1 }),
    env2: route(),
    key: route(),
    lfo: [route(), route(), route()],
    pressure: route(),
    vel: route(),
    wheel: route(),
  },
  tempo: 120,
};

const init = (table, over = {}) => ({ type: 'init', name: 'Pads', position: [0, 0, 0], synth: pluginSynth, table, ...over });

/** Settles: a few ticks go by after the last reply. */
async function settle(page) {
  const ticks = await page.evaluate(() => window.__posted.filter((t) => t === '{"type":"tick"}').length);
  await until(
    () => page.evaluate((n) => window.__posted.filter((t) => t === '{"type":"tick"}').length >= n + 3, ticks),
    'three more ticks',
  );
}

describe('plug-in session', () => {
  it('says "ready", ticks, and answers "init" with the name only: the plug-in’s own table is not sent back', async () => {
    await withPage(server, { plugin: true }, async (page) => {
      await until(async () => (await posted(page)).length > 0, '"ready"');
      assert.deepEqual(await posted(page), [{ type: 'ready' }]);
      await settle(page);
      const table = pluginTable({ count: 5 });
      await page.evaluate(reply(init(table, { position: [0.2, 0.7, 0.5] })));
      await settle(page);
      const after = await posted(page);
      // The page's audio engine hands the loaded table back: an echo, not sent.
      assert.deepEqual(
        after.map((m) => m.type),
        ['ready', 'meta'],
      );
      assert.deepEqual(after[1], { type: 'meta', name: 'Pads' });
      assert.equal(await page.getByTestId('frame-count').innerText(), '5 frames');
      assert.equal(await page.getByRole('textbox', { name: 'Table name' }).inputValue(), 'Pads');

      // Renaming the table tells the plug-in.
      const name = page.getByRole('textbox', { name: 'Table name' });
      await name.fill('Pads 2');
      await name.press('Enter');
      await until(async () => (await posted(page)).at(-1).name === 'Pads 2', 'the new name');
      // A second "init" reloads; the name stream stays one.
      await page.evaluate(reply(init(pluginTable({ count: 5, seed: 2 }), { name: 'Keys' })));
      await until(async () => (await posted(page)).filter((m) => m.type === 'meta').length === 3, 'the name after a state load');
      await settle(page);
      assert.equal((await posted(page)).filter((m) => m.type === 'meta').length, 3);
    });
  });

  it('a table of the start-up table’s shape is not sent back frame by frame either', async () => {
    await withPage(server, { plugin: true }, async (page) => {
      const table = pluginTable({ count: 64 });
      await page.evaluate(reply(init(table)));
      await until(async () => (await page.getByTestId('frame-count').innerText()) === '64 frames', 'the table');
      await settle(page);
      await settle(page);
      assert.deepEqual(
        (await posted(page)).map((m) => m.type),
        ['ready', 'meta'],
      );
    });
  });

  it('follows the plug-in’s parameters without sending them back; a table with fewer layers sends Z 0', async () => {
    await withPage(server, { plugin: true }, async (page) => {
      await page.evaluate(reply(init(pluginTable({ count: 8, size: 256, rows: 2, layers: 2 }), { position: [0.2, 0.7, 0.5] })));
      await settle(page);
      const panel = await openSoundPanel(page);
      assert.equal(await panel.getByRole('slider', { name: 'Y position' }).inputValue(), '0.7');
      const low = panel.getByRole('button', { name: 'Low' });
      await page.evaluate(
        reply({
          type: 'params',
          position: [0.25, 0.7, 0.5],
          synth: { ...pluginSynth, filter: { cutoff: 900, resonance: 0.5, type: 'lowpass' } },
        }),
      );
      await until(async () => (await low.getAttribute('aria-pressed')) === 'true', 'the filter type');
      assert.equal(await panel.getByRole('slider', { name: 'X position' }).inputValue(), '0.25');
      await settle(page);
      assert.deepEqual(
        (await posted(page)).map((m) => m.type),
        ['ready', 'meta'],
      );

      // The page's own change goes to the plug-in.
      await panel.getByRole('button', { name: 'High' }).click();
      await until(async () => (await posted(page)).some((m) => m.type === 'worklet'), 'the settings');
      const settings = (await posted(page)).find((m) => m.type === 'worklet');
      assert.equal(settings.msg.type, 'synth');
      assert.equal(settings.msg.synth.filter.type, 'highpass');

      await page.evaluate(reply({ type: 'table', name: 'Flat', table: pluginTable({ count: 4, size: 256 }) }));
      await until(async () => (await posted(page)).some((m) => m.name === 'positionZ'), 'Z');
      await settle(page);
      assert.deepEqual(
        (await posted(page)).filter((m) => m.name === 'positionZ'),
        [{ type: 'param', name: 'positionZ', value: 0 }],
      );
    });
  });

  it('plays a preview without making it the plug-in’s table, and shows the plug-in’s errors', async () => {
    await withPage(server, { plugin: true }, async (page) => {
      const table = pluginTable({ count: 5 });
      await page.evaluate(reply(init(table)));
      await settle(page);
      const before = (await posted(page)).length;
      await engineDo(page, 'preview', { count: 3, size: 1024 });
      await until(async () => (await posted(page)).length >= before + 2, 'the preview');
      await settle(page);
      const preview = (await posted(page)).slice(before);
      // The table plays as a preview; Z is already 0 on a table of one layer.
      assert.deepEqual(
        preview.map((m) => [m.type, m.preview ?? m.msg?.type]),
        [
          ['table', true],
          ['worklet', 'noteOn'],
        ],
      );
      assert.equal(preview[0].frameSize, 1024);
      await engineDo(page, 'stopPreview');
      await until(async () => (await posted(page)).some((m) => m.type === 'worklet' && m.msg.type === 'noteOff'), 'the stop');
      const stop = (await posted(page)).slice(before + preview.length);
      const table2 = stop.find((m) => m.type === 'table');
      assert.equal(table2.preview, undefined);
      assert.equal(table2.data, table.data);

      await page.evaluate(reply({ type: 'error', message: 'That table’s frames don’t fit its shape.' }));
      await page.getByRole('status').filter({ hasText: 'That table’s frames don’t fit its shape.' }).waitFor();
    });
  });
});
