// MIDI input in Chromium with an injected Web MIDI: the device list and choice,
// learning a control for an audition axis, the controller, note and bend
// messages that reach the page's audio engine, and the stored choice and map.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeMidi, oscMessages, recordOscillator } from './auditionPage.mjs';
import { serveDist } from './server.mjs';
import { until, withPage } from './shellPage.mjs';
import { openSoundPanel } from './soundPage.mjs';

let server;
before(async () => {
  server = await serveDist();
});
after(async () => {
  await server?.close();
});

const devices = [
  { id: 'keys', name: 'Keystation 49' },
  { id: 'knobs', name: 'Knob Box' },
];

async function midiPage(run, options = {}) {
  await withPage(
    server,
    {
      ...options,
      route: async (page) => {
        await installFakeMidi(page, options.devices ?? devices);
        await recordOscillator(page);
      },
    },
    run,
  );
}

const send = (page, id, bytes) => page.evaluate(({ id, bytes }) => window.__midi.send(id, bytes), { id, bytes });
const xValue = (panel) => panel.getByRole('slider', { name: 'X position' }).inputValue();

describe('MIDI input', () => {
  it('lists the devices, listens to the chosen one, and stores the choice', async () => {
    await midiPage(async (page) => {
      const panel = await openSoundPanel(page);
      const select = panel.getByRole('combobox', { name: 'MIDI input' });
      await until(async () => (await select.locator('option').allInnerTexts()).length === 4, 'the device list');
      assert.deepEqual(await select.locator('option').allInnerTexts(), ['All devices (2)', 'Keystation 49', 'Knob Box', 'Off']);
      assert.deepEqual(await page.evaluate(() => window.__midi.listened()), ['keys', 'knobs']);
      assert.equal(
        await panel.getByTestId('midi-hint').innerText(),
        'Play a key to test. Notes are polyphonic; velocity sets level. The computer keyboard plays too (Z–M, S/D/G/H/J).',
      );
      await select.selectOption('Knob Box');
      await until(async () => (await page.evaluate(() => window.__midi.listened())).join() === 'knobs', 'listening to one');
      assert.equal(await page.evaluate(() => localStorage.getItem('lumentide.midi')), 'Knob Box');
      await select.selectOption('off');
      await until(async () => (await page.evaluate(() => window.__midi.listened())).length === 0, 'listening to none');
      assert.equal(await send(page, 'keys', [0x90, 60, 100]), false);

      await page.reload();
      const again = await openSoundPanel(page);
      await until(async () => (await again.getByRole('combobox', { name: 'MIDI input' }).inputValue()) === 'off', 'the stored choice');
    });
  });

  it('learns a knob for X, moves X with it, shows and removes the mapping, and keeps it across a reload', async () => {
    await midiPage(async (page) => {
      const panel = await openSoundPanel(page);
      await until(() => page.evaluate(() => window.__midi.listened().length === 2), 'listening');
      const learnX = panel.locator('[data-axis="x"]').getByRole('button');
      assert.equal(await learnX.innerText(), 'MIDI');
      await learnX.click();
      assert.equal(await learnX.innerText(), 'Move…');
      await send(page, 'knobs', [0xb0, 74, 127]);
      await until(async () => (await learnX.innerText()) === 'CC 74', 'the learned control');
      assert.equal(await learnX.getAttribute('title'), 'X follows CC 74. Click to learn another control; remove it under MIDI input');
      assert.equal(await xValue(panel), '1');
      await send(page, 'knobs', [0xb3, 74, 0]);
      await until(async () => (await xValue(panel)) === '0', 'X following the knob');
      assert.equal(await page.evaluate(() => localStorage.getItem('lumentide.midiMap')), '{"x":{"cc":74},"y":null,"z":null}');
      const mapping = panel.getByTestId('midi-section').getByRole('listitem');
      assert.equal((await mapping.innerText()).replace(/\s+/g, ' ').trim(), 'CC 74 → X position');

      await page.reload();
      const again = await openSoundPanel(page);
      const learnAgain = again.locator('[data-axis="x"]').getByRole('button');
      assert.equal(await learnAgain.innerText(), 'CC 74');
      await again.getByRole('button', { name: 'Remove the X mapping' }).click();
      assert.equal(await learnAgain.innerText(), 'MIDI');
      assert.equal(await page.evaluate(() => localStorage.getItem('lumentide.midiMap')), '{"x":null,"y":null,"z":null}');
    });
  });

  it('controllers, notes and the bend wheel reach the audio engine', async () => {
    await midiPage(async (page) => {
      await until(() => page.evaluate(() => window.__midi.listened().length === 2), 'listening');
      await send(page, 'knobs', [0xb0, 1, 127]);
      await send(page, 'knobs', [0xb0, 33, 127]);
      await send(page, 'keys', [0x90, 60, 127]);
      // The first note starts the page's audio; a release before that would cancel it.
      await until(async () => (await oscMessages(page, ['noteOn'])).length === 1, 'the note on', 30000);
      await send(page, 'keys', [0xe0, 0, 64]);
      await send(page, 'keys', [0x80, 60, 0]);
      await until(async () => (await oscMessages(page, ['noteOff'])).length === 1, 'the note off', 30000);
      const sent = await oscMessages(page, ['control', 'noteOn', 'noteOff']);
      assert.deepEqual(sent, [
        { type: 'control', cc: 1, value: 1 },
        { type: 'control', wheel: 1 },
        { type: 'control', cc: 1, value: 1, wheel: 1 },
        { type: 'noteOn', note: 60, velocity: 1 },
        { type: 'control', bend: 0 },
        { type: 'noteOff', note: 60 },
      ]);
      const panel = await openSoundPanel(page);
      assert.equal(await panel.getByTestId('midi-hint').innerText(), 'Last note C4 · velocity sets level');
    });
  });

  it('lets go of the notes of a device that is unplugged', async () => {
    await midiPage(async (page) => {
      await until(() => page.evaluate(() => window.__midi.listened().length === 2), 'listening');
      await send(page, 'keys', [0x90, 64, 100]);
      await until(async () => (await page.getByTestId('audition-note').innerText()) === 'E4', 'the note sounding', 30000);
      await page.evaluate(() => window.__midi.unplug('keys'));
      await until(async () => (await page.getByTestId('audition-note').innerText()) === '—', 'the note released');
      assert.deepEqual(await oscMessages(page, ['noteOff']), [{ type: 'noteOff', note: 64 }]);
    });
  });

  it('without Web MIDI says so and offers nothing to choose', async () => {
    await withPage(server, { init: () => delete Navigator.prototype.requestMIDIAccess }, async (page) => {
      const panel = await openSoundPanel(page);
      await panel.getByText('This browser has no MIDI support. The desktop app takes MIDI from any keyboard or controller.').waitFor();
      assert.equal(await panel.getByRole('combobox', { name: 'MIDI input' }).count(), 0);
      assert.equal(await panel.getByRole('button', { name: 'MIDI', exact: true }).count(), 0);
    });
  });
});
