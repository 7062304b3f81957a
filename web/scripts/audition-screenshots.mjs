// Screenshots of the audition footer (the bar on a row, a grid and a volume,
// scanning, the on-screen keyboard with keys held) and of the MIDI section
// with two fake devices and a learned control, from the built page (npm run
// build first), on a touch-capable window so that the keyboard switch shows:
//   node scripts/audition-screenshots.mjs [output folder, by default one in the system's temporary folder]
import { mkdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { installFakeMidi } from '../e2e/auditionPage.mjs';
import { openBrowser } from '../e2e/browser.mjs';
import { serveDist } from '../e2e/server.mjs';
import { loadTable } from '../e2e/shellPage.mjs';
import { openSoundPanel } from '../e2e/soundPage.mjs';

const out = resolve(process.argv[2] ?? join(tmpdir(), 'lumentide-audition-screenshots'));
await mkdir(out, { recursive: true });

const server = await serveDist();
const browser = await openBrowser({ viewport: { width: 1280, height: 820 }, deviceScaleFactor: 2, hasTouch: true });
try {
  const page = browser.context.pages()[0] ?? (await browser.context.newPage());
  await installFakeMidi(page, [
    { id: 'keys', name: 'Keystation 49' },
    { id: 'knobs', name: 'Knob Box' },
  ]);
  await page.goto(`${server.origin}/`);
  await page.getByTestId('frame-count').waitFor();
  const bar = page.getByTestId('audition-bar');
  const footer = page.locator('footer');
  const shot = async (locator, name) => {
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await locator.screenshot({ path: join(out, name), animations: 'disabled' });
    console.log(join(out, name));
  };

  await shot(bar, 'audition-bar-row.png');

  await page.getByRole('button', { name: 'Show or hide the keyboard' }).click();
  const piano = page.getByTestId('piano');
  await piano.waitFor();
  // Two fingers hold C4 and the E above it.
  const box = await piano.boundingBox();
  const white = box.width / 15;
  const cdp = await page.context().newCDPSession(page);
  const at = (i) => ({ x: box.x + white * (i + 0.5), y: box.y + box.height * 0.85, id: i });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at(7), at(9)] });
  await shot(footer, 'audition-keyboard.png');
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [at(7), at(9)] });

  await loadTable(page, { count: 48, rows: 4, layers: 3 });
  await page.getByRole('button', { name: 'Scan', exact: true }).click();
  await shot(bar, 'audition-bar-volume-scanning.png');
  await page.getByRole('button', { name: 'Scan', exact: true }).click();
  await loadTable(page, { count: 16, rows: 4 });
  await shot(bar, 'audition-bar-grid.png');

  // The MIDI section: learn X from a knob.
  const panel = await openSoundPanel(page);
  await panel.getByRole('button', { name: 'MIDI', exact: true }).first().click();
  await page.evaluate(() => window.__midi.send('knobs', [0xb0, 74, 90]));
  await page.evaluate(() => window.__midi.send('keys', [0x90, 62, 100]));
  const section = page.getByTestId('midi-section');
  await section.scrollIntoViewIfNeeded();
  await shot(page.getByRole('tabpanel', { name: 'Sound' }), 'sound-panel-midi.png');
} finally {
  await browser.close();
  await server.close();
}
