// The page's screens for the layout test and the layout screenshots: the main
// screen with its tools and tabs, and each dialog, menu and popover open, at
// the window sizes a person uses, stand-alone and inside the plug-in. Each state
// opens from whatever the previous one left and closes itself again.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { greyRows } from './imageFiles.mjs';
import { shapedTable } from './morphFiles.mjs';
import { loadTable, until } from './shellPage.mjs';

export const layoutSizes = [
  { width: 1180, height: 760 },
  { width: 1280, height: 720 },
  { width: 1920, height: 1080 },
  { width: 600, height: 900 },
];

export const sizeName = ({ width, height }) => `${width}x${height}`;

/**
 * Modulation routes that fill the route list and the matrix (full negative amounts,
 * pitch, the longest target "Resonance"), and an LFO with the longest speed text.
 */
export function storeRoutes() {
  const route = (over) => ({ x: 0, y: 0, z: 0, cutoff: 0, res: 0, pitch: 0, amp: 0, ...over });
  const settings = {
    adsr: { a: 0.005, d: 0.2, s: 0.8, r: 0.25 },
    lfos: [
      { rate: 0.5, shape: 'sine' },
      { rate: 2, shape: 'triangle' },
      { rate: 0.125, shape: 'random', unipolar: true },
    ],
    mod: {
      lfo: [route({ x: -1, pitch: 0.1 }), route({ cutoff: -0.55 }), route({ res: 0.3 })],
      env: route({ amp: 1, cutoff: 1 }),
      env2: route({ pitch: -1 }),
      vel: route({ amp: 0.5 }),
    },
  };
  localStorage.setItem('lumentide.synth', JSON.stringify(settings));
}

/** A recording made by sox: three seconds of a sawtooth gliding up an octave. */
function glideWav() {
  const dir = mkdtempSync(join(tmpdir(), 'lumentide-layout-'));
  try {
    const path = join(dir, 'glide.wav');
    execFileSync('sox', ['-D', '-n', '-r', '44100', '-b', '16', path, 'synth', '3', 'sawtooth', '220-440', 'vol', '0.5']);
    return readFileSync(path);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

let glide;
const files = {
  sample: () => [{ name: 'Glide.wav', mimeType: 'audio/wav', buffer: (glide ??= glideWav()) }],
  image: () => [{ name: 'Rows.png', mimeType: 'image/png', buffer: greyRows(256, 64) }],
  morph: () =>
    ['Pad', 'Bell', 'Choir', 'Pad', 'Bell', 'Choir'].map((shape, i) => ({ ...shapedTable(shape, 4, 256), name: `${shape} ${i + 1}.wav` })),
};

/**
 * Chooses files as the page asks for them: the browser's file chooser stand-alone,
 * the plug-in's dialog ("pick" answered by "picked") inside the plug-in.
 */
async function choose(page, plugin, click, chosen) {
  if (!plugin) {
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), click()]);
    await chooser.setFiles(chosen);
    return;
  }
  const picks = () => page.evaluate(() => window.__posted.map((t) => JSON.parse(t)).filter((m) => m.type === 'pick'));
  const before = (await picks()).length;
  await click();
  let pick;
  await until(async () => (pick = (await picks())[before]) !== undefined, 'the pick message');
  await page.evaluate((message) => window.__ltPlugin.receive(message), {
    type: 'picked',
    id: pick.id,
    files: chosen.map((f) => ({ name: f.name, data: f.buffer.toString('base64') })),
  });
}

const dialog = (page, name) => page.getByRole('dialog', { name });

async function newMenu(page, item) {
  await page.getByRole('button', { name: /^New/ }).click();
  await page.getByRole('menuitem', { name: item }).click();
}

async function startTable(page) {
  await newMenu(page, /^Empty table/);
  await page.getByTestId('frame-count').filter({ hasText: '64 frames' }).waitFor();
}

async function sideTab(page, name) {
  await page.getByRole('tab', { name }).click();
}

async function closeModal(page) {
  await page.keyboard.press('Escape');
  await page.locator('[aria-modal="true"]').first().waitFor({ state: 'detached' });
}

const volume = { name: 'Cube', count: 16 * 4 * 4, size: 256, rows: 4, layers: 4 };

async function tableView(page, mode) {
  await page.getByRole('radiogroup', { name: 'Table view' }).getByRole('radio', { name: mode }).click();
}

/**
 * The states. `open(page, plugin)` brings one up; `close(page)` puts the page back
 * (when omitted nothing needs closing); `modal` states stay open while the window
 * is resized; `standalone` states do not exist inside the plug-in, `landscape`
 * ones not in a portrait window; `check` holds the state's own options for
 * `layoutFaults` (what must show whole, what must stay apart).
 */
export const layoutStates = [
  {
    name: 'main',
    check: {
      least: [
        ['[data-testid="view-3d"]', 200, 119],
        ['[data-testid="frame-editor"]', 200, 119],
      ],
    },
    async open(page) {
      await startTable(page);
      await page.locator('[data-span-chip]').first().waitFor();
    },
  },
  {
    name: 'harmonics',
    check: {
      least: [
        ['[data-testid="view-3d"]', 200, 100],
        ['[data-testid="frame-editor"]', 200, 80],
        ['[data-testid="harmonics-editor"]', 200, 95],
      ],
    },
    async open(page) {
      await page.getByRole('radio', { name: 'Harmonics' }).click();
    },
    async close(page) {
      await page.getByRole('radio', { name: 'Pencil' }).click();
    },
  },
  {
    name: 'volume-3d',
    check: { apart: [['.panel .tag', '[data-testid="view-3d"]']] },
    async open(page) {
      await loadTable(page, volume);
      await tableView(page, '3D');
    },
  },
  {
    name: 'volume-grid',
    check: { apart: [['.panel .tag', '[data-testid="grid-view"]']] },
    async open(page) {
      await loadTable(page, volume);
      await tableView(page, 'Grid');
    },
    async close(page) {
      await startTable(page);
    },
  },
  {
    name: 'sound-routes',
    check: { apart: [['.amount .text', '.amount .live']] },
    async open(page) {
      await sideTab(page, 'Sound');
      await page.getByRole('button', { name: 'Routes', exact: true }).click();
    },
  },
  {
    name: 'sound-matrix',
    check: { apart: [['.amount .text', '.amount .live']] },
    async open(page) {
      await sideTab(page, 'Sound');
      await page.getByRole('button', { name: 'Matrix', exact: true }).click();
    },
    async close(page) {
      await page.getByRole('button', { name: 'Routes', exact: true }).click();
      await sideTab(page, 'Edit');
    },
  },
  {
    name: 'lfo-popover',
    async open(page) {
      await sideTab(page, 'Sound');
      await page.locator('.chips .lfo-chip').first().getByRole('button').first().click();
      await dialog(page, 'LFO 1').waitFor();
    },
    async close(page) {
      await page.keyboard.press('Escape');
      await dialog(page, 'LFO 1').waitFor({ state: 'detached' });
      await sideTab(page, 'Edit');
    },
  },
  {
    name: 'matrix-dialog',
    modal: true,
    async open(page) {
      await sideTab(page, 'Sound');
      await page.getByRole('button', { name: 'Open the matrix in a bigger window' }).click();
      await dialog(page, 'Modulation matrix').waitFor();
    },
    async close(page) {
      await closeModal(page);
      await sideTab(page, 'Edit');
    },
  },
  {
    name: 'library-hover',
    standalone: true,
    landscape: true,
    async open(page) {
      await page.locator('.lib-row').first().hover();
    },
    async close(page) {
      await page.mouse.move(0, 0);
    },
  },
  {
    name: 'new-menu',
    async open(page) {
      await page.getByRole('button', { name: /^New/ }).click();
      await page.getByRole('menu', { name: 'New' }).waitFor();
    },
    async close(page) {
      await page.keyboard.press('Escape');
      await page.getByRole('menu', { name: 'New' }).waitFor({ state: 'detached' });
    },
  },
  {
    name: 'context-menu',
    async open(page) {
      const box = await page.getByTestId('frame-editor').boundingBox();
      await page.mouse.click(box.x + box.width - 30, box.y + box.height - 20, { button: 'right' });
      await page.getByRole('menu').waitFor();
    },
    async close(page) {
      await page.keyboard.press('Escape');
      await page.getByRole('menu').waitFor({ state: 'detached' });
    },
  },
  {
    name: 'span-popover',
    async open(page) {
      const chip = page.locator('[data-span-chip]').first();
      if ((await chip.textContent()).includes('Fill')) await chip.click();
      await until(async () => !(await chip.textContent()).includes('Fill'), 'the filled span');
      await chip.click();
      await page.getByRole('dialog', { name: /^Transition from frame/ }).waitFor();
    },
    async close(page) {
      await page.keyboard.press('Escape');
      await page.getByRole('dialog', { name: /^Transition from frame/ }).waitFor({ state: 'detached' });
    },
  },
  {
    name: 'size-picker',
    async open(page) {
      await loadTable(page, { name: 'Row', count: 64, size: 256 });
      await sideTab(page, 'Edit');
      await page.getByRole('button', { name: /1 row · 64 frames/ }).click();
      const picker = page.getByTestId('size-picker');
      await picker.getByRole('radio', { name: 'Volume' }).click();
      await picker.locator('[data-cell="11,11"]').click();
      // Each pick starts from the table the last one left.
      await page.getByRole('button', { name: /12 × 12 × 4 volume/ }).waitFor();
      await picker.getByRole('combobox', { name: 'Layers' }).selectOption('8');
      await picker.getByRole('note').waitFor();
      await until(async () => (await picker.getByTestId('size-note').textContent()).trim() !== '', 'the note');
    },
    async close(page) {
      await page.keyboard.press('Escape');
      await page.getByTestId('size-picker').waitFor({ state: 'detached' });
      await startTable(page);
    },
  },
  {
    name: 'build',
    modal: true,
    async open(page) {
      await newMenu(page, /^Build table/);
      const d = dialog(page, 'Build table');
      await d.waitFor();
      await d.getByRole('combobox', { name: 'Build for' }).selectOption({ index: 1 });
      await d.locator('.note.device').waitFor();
    },
    close: closeModal,
  },
  {
    name: 'sample',
    modal: true,
    async open(page, plugin) {
      await choose(page, plugin, () => newMenu(page, /^Sample/), files.sample());
      const d = dialog(page, 'Sample → wavetable: “Glide”');
      await d.waitFor();
      await d.getByRole('radio', { name: /^Spectral/ }).check();
      await d.getByRole('group', { name: 'Layout' }).getByRole('button', { name: 'Volume' }).click();
      for (const axis of ['X · columns', 'Y · rows', 'Z · layers']) {
        await d.getByLabel(`${axis} represents`).selectOption('time');
        await d.getByLabel(`${axis} steps`).selectOption('8');
      }
      await until(async () => (await d.getByTestId('axes-total').textContent()).includes('= 512 frames'), '512 snapshots');
    },
    close: closeModal,
  },
  {
    name: 'image',
    modal: true,
    async open(page, plugin) {
      await choose(page, plugin, () => newMenu(page, /^Image/), files.image());
      const d = dialog(page, 'Import image “Rows.png”');
      await d.waitFor();
      await d.getByText(/depth map · \d+ lines/).waitFor();
    },
    close: closeModal,
  },
  {
    name: 'morph',
    modal: true,
    check: { whole: ['[role="radiogroup"][aria-label="Morph style"]'] },
    async open(page, plugin) {
      await newMenu(page, /Morph between tables/);
      const d = dialog(page, 'Morph between tables');
      await d.waitFor();
      await choose(page, plugin, () => d.getByRole('button', { name: 'Wavetable file' }).click(), files.morph());
      await until(async () => (await d.locator('li.source').count()) === 6, 'six sources');
    },
    close: closeModal,
  },
  {
    name: 'export',
    modal: true,
    standalone: true,
    async open(page) {
      await page.getByRole('button', { name: 'Export' }).click();
      await dialog(page, 'Export').waitFor();
    },
    close: closeModal,
  },
  {
    name: 'settings',
    modal: true,
    async open(page) {
      await page.getByRole('button', { name: 'Settings' }).click();
      await dialog(page, 'Settings').waitFor();
    },
    close: closeModal,
  },
];

/**
 * Waits until the page stands still: no busy indicator, and the boxes
 * of its controls the same over two animation frames.
 */
export async function settle(page) {
  await until(
    () =>
      page.evaluate(async () => {
        const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        const boxes = () =>
          [...document.querySelectorAll('button, input, select, canvas, [role]')]
            .map((el) => {
              const r = el.getBoundingClientRect();
              return `${r.x | 0},${r.y | 0},${r.width | 0},${r.height | 0}`;
            })
            .join(';');
        const before = boxes();
        await frame();
        const busy = document.querySelector('[aria-busy="true"]') !== null;
        return !busy && boxes() === before;
      }),
    'the page to settle',
    30000,
  );
}

/**
 * Opens every state that exists in this mode at every size on one page and calls
 * `visit(state, size)` while it shows. A modal state opens once and the window is
 * resized under it; the others open afresh at each size.
 */
export async function visitStates(page, plugin, visit, { states = layoutStates, sizes = layoutSizes } = {}) {
  for (const state of states) {
    if (plugin && state.standalone) continue;
    const shown = sizes.filter((size) => !state.landscape || size.width > size.height);
    if (state.modal) {
      await page.setViewportSize(shown[0]);
      await settle(page);
      await state.open(page, plugin);
      for (const size of shown) {
        await page.setViewportSize(size);
        await settle(page);
        // A dialog of a panel closes when its panel moves (the side panel becomes the portrait sheet).
        if ((await page.locator('[aria-modal="true"]').count()) === 0) {
          await state.open(page, plugin);
          await settle(page);
        }
        await visit(state, size);
      }
      await state.close?.(page);
      continue;
    }
    for (const size of shown) {
      await page.setViewportSize(size);
      await settle(page);
      await state.open(page, plugin);
      await settle(page);
      await visit(state, size);
      await state.close?.(page);
    }
  }
}
