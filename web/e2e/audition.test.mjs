// The audition bar, the computer keyboard and the on-screen keyboard in the
// stand-alone page, watched through what the audio engine sends its oscillator.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { oscMessages, recordOscillator } from './auditionPage.mjs';
import { serveDist } from './server.mjs';
import { loadTable, until, withPage } from './shellPage.mjs';

let server;
before(async () => {
  server = await serveDist();
});
after(async () => {
  await server?.close();
});

const notes = (page) => oscMessages(page, ['noteOn', 'noteOff', 'allOff']);
const noteText = (page) => page.getByTestId('audition-note').innerText();

async function auditionPage(run, options = {}) {
  await withPage(server, { ...options, route: (page) => recordOscillator(page) }, run);
}

describe('audition bar', () => {
  it('plays the transport at the octave’s C, follows octave changes, and stops at the octave limits', async () => {
    await auditionPage(async (page) => {
      const bar = page.getByTestId('audition-bar');
      await bar.getByRole('button', { name: 'Play' }).click();
      await until(async () => (await noteText(page)) === 'C3', 'C3');
      await bar.getByRole('button', { name: 'Octave up' }).click();
      await until(async () => (await noteText(page)) === 'C4', 'C4');
      assert.deepEqual(await notes(page), [
        { type: 'noteOn', note: 48, velocity: 0.8 },
        { type: 'noteOff', note: 48 },
        { type: 'noteOn', note: 60, velocity: 0.8 },
      ]);
      await bar.getByRole('button', { name: 'Stop' }).click();
      await until(async () => (await noteText(page)) === '—', 'silence');
      for (let i = 0; i < 5; i++) await page.keyboard.press('=');
      assert.equal(await page.getByTestId('audition-octave').innerText(), 'C7');
      assert.equal(await bar.getByRole('button', { name: 'Octave up' }).isDisabled(), true);
      for (let i = 0; i < 9; i++) await page.keyboard.press('-');
      assert.equal(await page.getByTestId('audition-octave').innerText(), 'C0');
      assert.equal(await bar.getByRole('button', { name: 'Octave down' }).isDisabled(), true);
    });
  });

  it('a note key held across an octave change is let go; the key’s release then names the note it started', async () => {
    await auditionPage(async (page) => {
      const kb = page.keyboard;
      await page.locator('body').click({ position: { x: 5, y: 300 } });
      await kb.down(',');
      await until(async () => (await noteText(page)) === 'C4', 'C4');
      await kb.press('=');
      await until(async () => (await noteText(page)) === '—', 'released');
      await kb.up(',');
      await kb.down('z');
      await until(async () => (await noteText(page)) === 'C4', 'C4 in the new octave');
      await kb.up('z');
      await until(async () => (await noteText(page)) === '—', 'silence');
      assert.deepEqual(await notes(page), [
        { type: 'noteOn', note: 60, velocity: 0.8 },
        { type: 'noteOff', note: 60 },
        { type: 'noteOn', note: 60, velocity: 0.8 },
        { type: 'noteOff', note: 60 },
      ]);
    });
  });

  it('shows a slider per axis, selects the nearest frame while following, and scans with its speeds', async () => {
    await auditionPage(async (page) => {
      const bar = page.getByTestId('audition-bar');
      assert.equal(await bar.getByRole('slider').count(), 2);
      await bar.getByRole('slider', { name: 'Audition position in the table' }).waitFor();
      await loadTable(page, { count: 12, rows: 2, layers: 2 });
      const x = bar.getByRole('slider', { name: 'Audition position across the grid (X)' });
      await bar.getByRole('slider', { name: 'Audition position through the layers (Z)' }).waitFor();
      assert.equal(await bar.getByRole('slider').count(), 6);
      await x.fill('1');
      await until(async () => (await page.getByTestId('editor-frame').innerText()) === 'Frame 3, 1 · layer 1', 'the nearest frame');
      await bar.getByRole('checkbox', { name: 'Follow' }).uncheck();
      await x.fill('0');
      assert.equal(await page.getByTestId('editor-frame').innerText(), 'Frame 3, 1 · layer 1');

      const rateY = bar.getByRole('slider', { name: 'How fast scanning sweeps down the grid (left = hold)' });
      assert.equal(await page.getByTestId('rate-y').innerText(), 'hold');
      await rateY.fill('1');
      assert.equal(await page.getByTestId('rate-y').innerText(), '4.00 Hz');
      await bar.getByRole('button', { name: 'Scan' }).click();
      // Scanning X and Y: their sliders follow the sound and take no hand.
      await until(() => x.isDisabled(), 'X to follow the scan', 30000);
      assert.equal(await bar.getByRole('slider', { name: 'Audition position through the layers (Z)' }).isDisabled(), false);
      await bar.getByRole('checkbox', { name: 'with transport' }).uncheck();
      assert.equal(await page.evaluate(() => localStorage.getItem('lumentide.scanWithTransport')), 'false');
    });
  });
});

describe('on-screen keyboard', () => {
  it('plays with several fingers, glides, keeps a note two fingers hold, and lets go when it closes', async () => {
    await auditionPage(
      async (page) => {
        await page.getByRole('button', { name: 'Show or hide the keyboard' }).click();
        const piano = page.getByTestId('piano');
        await piano.waitFor();
        const box = await piano.boundingBox();
        const white = box.width / 15;
        const at = (i, id) => ({ x: box.x + white * (i + 0.5), y: box.y + box.height * 0.85, id });
        const cdp = await page.context().newCDPSession(page);
        const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
        // A touch start lists the fingers down; a touch end the fingers lifted.
        await touch('touchStart', [at(0, 1)]);
        await touch('touchStart', [at(0, 1), at(0, 2)]);
        await until(async () => (await notes(page)).length === 1, 'C3');
        await touch('touchEnd', [at(0, 1)]);
        await touch('touchMove', [at(2, 2)]);
        await until(async () => (await notes(page)).length === 3, 'the glide');
        await touch('touchStart', [at(2, 2), at(4, 3)]);
        await until(async () => (await notes(page)).length === 4, 'a second key');
        assert.equal(await piano.locator('.key.on').count(), 2);
        await page.getByRole('button', { name: 'Show or hide the keyboard' }).click();
        await piano.waitFor({ state: 'detached' });
        await until(async () => (await notes(page)).length === 6, 'the release');
        assert.deepEqual(await notes(page), [
          { type: 'noteOn', note: 48, velocity: 0.8 },
          { type: 'noteOff', note: 48 },
          { type: 'noteOn', note: 52, velocity: 0.8 },
          { type: 'noteOn', note: 55, velocity: 0.8 },
          { type: 'noteOff', note: 52 },
          { type: 'noteOff', note: 55 },
        ]);
      },
      { hasTouch: true },
    );
  });
});
