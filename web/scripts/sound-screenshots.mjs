// Screenshots of the Sound panel (routes view, matrix view, the big matrix) and of
// its envelope and filter editors, taken from the built page (npm run build first):
//   node scripts/sound-screenshots.mjs [output folder, by default one in the system's temporary folder]
// The transport plays note 48 (Space) over a saw-like frame of the start-up table,
// so the filter's harmonic bars show a full spectrum.
import { mkdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { openBrowser } from '../e2e/browser.mjs';
import { serveDist } from '../e2e/server.mjs';
import { openSoundPanel } from '../e2e/soundPage.mjs';

const out = resolve(process.argv[2] ?? join(tmpdir(), 'lumentide-sound-screenshots'));
await mkdir(out, { recursive: true });

/** Settings worth looking at: a resonant low-pass, moving routes, one LFO synced and unipolar. */
const settings = (() => {
  const route = (over = {}) => ({ x: 0, y: 0, z: 0, cutoff: 0, res: 0, pitch: 0, amp: 0, ...over });
  return {
    adsr: { a: 0.02, d: 0.45, s: 0.6, r: 0.9 },
    adsr2: { a: 0.3, d: 0.8, s: 0.3, r: 0.6 },
    lfos: [
      { rate: 0.5, shape: 'sine' },
      { rate: 2, shape: 'square', unipolar: true, sync: 0.5 },
      { rate: 0.1, shape: 'random' },
    ],
    mod: {
      lfo: [route({ x: 0.3 }), route({ cutoff: 0.25 }), route()],
      env: route({ amp: 1, cutoff: 0.3 }),
      env2: route({ y: 0.2 }),
      vel: route({ amp: 0.4 }),
      wheel: route({ pitch: -0.5 }),
      pressure: route(),
      key: route({ cutoff: 1 }),
      cc: [route(), route({ res: 0.2 }), route()],
    },
    filter: { type: 'lowpass', cutoff: 1800, resonance: 0.55 },
    tempo: 120,
    cc: [16, 74, 18],
  };
})();

const server = await serveDist();
const browser = await openBrowser({ viewport: { width: 1280, height: 1000 }, deviceScaleFactor: 2 });
try {
  const page = browser.context.pages()[0] ?? (await browser.context.newPage());
  await page.addInitScript((text) => {
    if (!sessionStorage.getItem('seeded')) {
      localStorage.setItem('lumentide.synth', text);
      sessionStorage.setItem('seeded', '1');
    }
  }, JSON.stringify(settings));
  await page.goto(`${server.origin}/`);
  let panel = await openSoundPanel(page);
  const shot = async (locator, name) => {
    await locator.screenshot({ path: join(out, name), animations: 'disabled' });
    console.log(join(out, name));
  };
  await page.locator('body').click({ position: { x: 5, y: 300 } });
  for (let i = 0; i < 40; i++) await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Space');
  await panel.getByRole('button', { name: 'Routes', exact: true }).click();
  await shot(panel, 'sound-routes.png');
  await panel
    .getByRole('button', { name: /^LFO 2/ })
    .first()
    .click();
  await shot(panel, 'sound-lfo-popover.png');
  await page.keyboard.press('Escape');
  await panel.getByRole('button', { name: 'Matrix', exact: true }).click();
  await shot(panel, 'sound-matrix.png');
  await panel.getByRole('button', { name: 'Open the matrix in a bigger window' }).click();
  await shot(page.getByRole('dialog', { name: 'Modulation matrix' }), 'sound-matrix-big.png');
  await page.getByRole('button', { name: 'Done' }).click();
  await shot(panel.locator('.envelopes'), 'envelope-editor.png');
  await panel.getByRole('tab', { name: 'Env 2' }).click();
  await shot(panel.locator('.envelopes'), 'envelope-editor-env2.png');
  await shot(panel.locator('section.filter'), 'filter-editor.png');
} finally {
  await browser.close();
  await server.close();
}
