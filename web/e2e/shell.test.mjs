// The page shell in Chromium, stand-alone and in plug-in mode: start-up,
// keys, splitters, portrait, menus, the toast and the desktop app's window.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readTable } from './pageTable.mjs';
import { serveDist } from './server.mjs';
import { dragBy, landscape, loadTable, portrait, reply, until, withPage } from './shellPage.mjs';

let server;
before(async () => {
  server = await serveDist();
});
after(async () => {
  await server?.close();
});

const markNames = [
  'script',
  'logging',
  'wasm',
  'app code',
  'mounted',
  'effects',
  'idle',
  'window api',
  'background',
  'shown',
  'first frame',
];

async function startupMarks(consoleLines) {
  await until(() => consoleLines.some((l) => l.startsWith('Startup (ms): ')), 'the start-up line');
  const line = consoleLines.find((l) => l.startsWith('Startup (ms): '));
  const match = /^Startup \(ms\): (.*); total (\d+)$/.exec(line);
  assert.ok(match, line);
  const marks = match[1].split(', ').map((part) => /^(.*) (\d+)$/.exec(part));
  assert.ok(marks.every(Boolean), line);
  const total = Number(match[2]);
  const sum = marks.reduce((s, m) => s + Number(m[2]), 0);
  assert.ok(Math.abs(sum - total) <= marks.length, `marks add up to the total: ${line}`);
  return { names: marks.map((m) => m[1]), line };
}

const text = (page, id) => page.getByTestId(id).innerText();

describe('start-up', () => {
  for (const plugin of [false, true]) {
    it(`logs "Frontend started" and the start-up marks in order (${plugin ? 'plug-in' : 'stand-alone'})`, async () => {
      await withPage(server, { plugin }, async (page, { consoleLines }) => {
        const { names } = await startupMarks(consoleLines);
        assert.deepEqual(names, markNames);
        const started = consoleLines.findIndex((l) => l.startsWith('Frontend started ('));
        assert.ok(started >= 0 && started < consoleLines.findIndex((l) => l.startsWith('Startup')));
        assert.equal(await text(page, 'frame-count'), '64 frames');
        assert.equal(await page.getByRole('textbox', { name: 'Table name' }).inputValue(), 'Untitled');
        assert.equal(await text(page, 'editor-frame'), 'Frame 1');
        assert.equal(await text(page, 'editor-key'), '◆ key');
      });
    });
  }

  it('loads the dialogs and the Sound panel only when they are first opened', async () => {
    const requested = [];
    await withPage(
      server,
      { route: async (page) => page.on('request', (r) => requested.push(new URL(r.url()).pathname)) },
      async (page, { consoleLines }) => {
        await startupMarks(consoleLines);
        const parts = /\/(SettingsDialog|BuildDialog|ExportDialog|SampleDialog|ImageDialog|MorphDialog|SoundPanel)-[^/]*\.js$/;
        assert.deepEqual(
          requested.filter((p) => parts.test(p)),
          [],
        );
        await page.keyboard.press('Control+,');
        await page.getByRole('dialog', { name: 'Settings' }).waitFor();
        await page.keyboard.press('Escape');
        await page.getByRole('tab', { name: 'Sound' }).click();
        await page.getByRole('tabpanel', { name: 'Sound' }).getByRole('heading', { name: 'Filter' }).waitFor();
        const loaded = requested.filter((p) => parts.test(p)).map((p) => parts.exec(p)[1]);
        assert.deepEqual(loaded.sort(), ['SettingsDialog', 'SoundPanel']);
      },
    );
  });

  it('logs uncaught errors and unhandled rejections with their prefixes', async () => {
    await withPage(server, { allowErrors: true }, async (page, { consoleLines }) => {
      await startupMarks(consoleLines);
      await page.evaluate(() => {
        setTimeout(() => {
          throw new Error('boom');
        });
        Promise.reject(new Error('nope'));
      });
      await until(() => consoleLines.some((l) => l.startsWith('Uncaught: ') && l.includes('boom')), 'the uncaught line');
      await until(() => consoleLines.some((l) => l.startsWith('Unhandled rejection: nope\n')), 'the rejection line');
    });
  });

  it('shows a short error instead of a blank page when the wavetable library fails to load', async () => {
    const route = (page) => page.route('**/*.wasm', (r) => r.abort());
    await withPage(server, { route, waitForShell: false }, async (page) => {
      const alert = page.getByRole('alert');
      await alert.waitFor();
      assert.match(await alert.innerText(), /Lumentide couldn’t start: its wavetable library didn’t load\./);
      assert.equal(await page.getByTestId('frame-count').count(), 0);
    });
  });

  it('in the desktop app shows the window on the theme background, zooms it and copies the log', async () => {
    const init = () => {
      window.__desktopCalls = [];
      localStorage.setItem('lumentide.uiScale', '1.3');
      window.__LUMENTIDE_DESKTOP__ = {
        invoke: async (command, args) => {
          window.__desktopCalls.push([command, args ?? null]);
          return null;
        },
        listen: async () => () => {},
      };
    };
    const userAgent = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Safari/537.36';
    await withPage(server, { init, userAgent }, async (page, { consoleLines }) => {
      await startupMarks(consoleLines);
      const calls = await page.evaluate(() => window.__desktopCalls);
      const commands = calls.map(([c]) => c);
      assert.deepEqual(
        calls.find(([c]) => c === 'window_zoom'),
        ['window_zoom', { scale: 1.3 }],
      );
      assert.deepEqual(
        calls.find(([c]) => c === 'window_background'),
        ['window_background', { colour: '#0e1013' }],
      );
      assert.ok(commands.indexOf('window_background') < commands.indexOf('window_show'));
      assert.ok(calls.some(([c, a]) => c === 'log' && a.level === 'info' && a.text.startsWith('Frontend started (')));
      assert.equal(await page.evaluate(() => document.documentElement.style.zoom), '');
      assert.equal(await page.evaluate(() => document.documentElement.classList.contains('mac-titlebar')), true);
    });
  });
});

describe('keys', () => {
  it('reach the table, the octave, the notes, the transport and the dialogs in the stand-alone page', async () => {
    // The transport plays without scanning, which would move the selection with the sound.
    const init = () => localStorage.setItem('lumentide.scanWithTransport', 'false');
    await withPage(server, { init }, async (page) => {
      const kb = page.keyboard;
      await kb.press('ArrowRight');
      assert.equal(await text(page, 'editor-frame'), 'Frame 2');
      assert.equal(await page.getByTestId('editor-key').count(), 0);
      await kb.press('k');
      await page.getByTestId('editor-key').waitFor();
      await kb.press('Control+z');
      await page.getByTestId('editor-key').waitFor({ state: 'detached' });
      await kb.press('Control+Shift+Z');
      await page.getByTestId('editor-key').waitFor();
      await kb.press('Control+d');
      assert.equal(await text(page, 'frame-count'), '65 frames');
      assert.equal(await text(page, 'editor-frame'), 'Frame 3');
      await kb.press('Backspace');
      assert.equal(await text(page, 'frame-count'), '64 frames');
      await kb.press('ArrowLeft');
      await kb.press('ArrowLeft');
      await kb.press('ArrowLeft');
      assert.equal(await text(page, 'editor-frame'), 'Frame 1');

      await kb.press('Control+a');
      await page.getByText('64 selected').waitFor();
      await kb.press('Escape');
      await page.getByText('64 selected').waitFor({ state: 'detached' });

      await kb.press('=');
      assert.equal(await text(page, 'audition-octave'), 'C4');
      await kb.press('-');
      await kb.press('-');
      assert.equal(await text(page, 'audition-octave'), 'C2');
      await kb.press('=');
      await kb.down('z');
      // The first note starts the page's audio first.
      await until(async () => (await text(page, 'audition-note')) === 'C3', 'note 48');
      await kb.press('=');
      await kb.up('z');
      assert.equal(await text(page, 'audition-note'), '—');
      await kb.press('-');
      await kb.press('Alt+z');
      assert.equal(await text(page, 'audition-note'), '—');
      // Leaving the window releases a held note key.
      await kb.down('x');
      await until(async () => (await text(page, 'audition-note')) === 'D3', 'note 50');
      await page.evaluate(() => window.dispatchEvent(new Event('blur')));
      assert.equal(await text(page, 'audition-note'), '—');
      await kb.up('x');
      await page.evaluate(() => window.dispatchEvent(new Event('focus')));

      await kb.press(' ');
      await page.getByRole('button', { name: 'Stop', exact: true }).waitFor();
      await kb.press(' ');
      await page.getByRole('button', { name: 'Play', exact: true }).waitFor();

      await kb.press('Control+e');
      await page.getByRole('dialog', { name: 'Export' }).waitFor();
      await kb.press('ArrowRight');
      assert.equal(await text(page, 'editor-frame'), 'Frame 1');
      await kb.press('Control+,');
      assert.equal(await page.getByRole('dialog').count(), 1);
      await kb.press('Escape');
      await page.getByRole('dialog').waitFor({ state: 'detached' });
      await kb.press('Control+,');
      await page.getByRole('dialog', { name: 'Settings' }).waitFor();
      await kb.press('Escape');
      await page.getByRole('dialog').waitFor({ state: 'detached' });

      const name = page.getByRole('textbox', { name: 'Table name' });
      await name.click();
      await name.press('End');
      await name.pressSequentially(' kz');
      await name.press('Enter');
      assert.equal(await name.inputValue(), 'Untitled kz');
      assert.equal(await page.evaluate(() => document.activeElement?.tagName), 'BODY');
      assert.equal(await text(page, 'audition-note'), '—');
      assert.equal(await page.getByTestId('editor-key').count(), 1);
    });
  });

  for (const plugin of [false, true]) {
    it(`undo and redo work right after a slider or button, while text fields keep their own (${plugin ? 'plug-in' : 'stand-alone'})`, async () => {
      await withPage(server, { plugin }, async (page) => {
        const firstFrame = async () => (await readTable(page, [0])).frames[0];
        const before = await firstFrame();
        const slider = page.getByTestId('inspector').getByLabel('Effect amount');
        await dragBy(page, slider, 60, 0);
        await until(async () => (await readTable(page)).canUndo, 'the effect kept as an undo step');
        const applied = await firstFrame();
        assert.notDeepEqual(applied, before);
        assert.equal(await slider.evaluate((el) => el === document.activeElement), true, 'the slider keeps the focus');

        await page.keyboard.press('Control+z');
        await until(async () => JSON.stringify(await firstFrame()) === JSON.stringify(before), 'undone from the slider');
        await page.keyboard.press('Control+Shift+Z');
        await until(async () => JSON.stringify(await firstFrame()) === JSON.stringify(applied), 'redone from the slider');

        const invert = page.getByTestId('inspector').getByRole('button', { name: 'Invert' });
        await invert.click();
        assert.equal(await invert.evaluate((el) => el === document.activeElement), true, 'the button keeps the focus');
        await page.keyboard.press('Meta+z');
        await until(async () => JSON.stringify(await firstFrame()) === JSON.stringify(applied), 'undone from the button');

        // A text field's Ctrl+Z is its own: the table stays as it is.
        const name = page.getByRole('textbox', { name: 'Table name' });
        await name.click();
        await name.press('End');
        await name.pressSequentially('x');
        await name.press('Control+z');
        assert.deepEqual(await firstFrame(), applied);
      });
    });
  }

  it('inside the plug-in pass only the table edits and navigation', async () => {
    await withPage(server, { plugin: true }, async (page) => {
      const kb = page.keyboard;
      await kb.press('ArrowRight');
      assert.equal(await text(page, 'editor-frame'), 'Frame 2');
      await kb.press('k');
      await page.getByTestId('editor-key').waitFor();
      await kb.press('Control+z');
      await page.getByTestId('editor-key').waitFor({ state: 'detached' });
      await kb.press('Control+d');
      assert.equal(await text(page, 'frame-count'), '65 frames');
      await kb.press('Delete');
      assert.equal(await text(page, 'frame-count'), '64 frames');

      for (const key of ['z', ',', '=', '-', 'Control+s', 'Control+e', 'Control+o']) await kb.press(key);
      await kb.press(' ');
      assert.equal(await page.getByRole('dialog').count(), 0);
      assert.equal(await page.getByTestId('audition-bar').count(), 0);
      // Nothing but the session's own start-up ("ready" and the ticks): no note, no table change.
      const own = (await page.evaluate(() => window.__posted)).map((t) => JSON.parse(t).type);
      assert.deepEqual(
        [...new Set(own)].filter((type) => type !== 'tick'),
        ['ready'],
      );

      // Space only takes the focus away: the focused button is not pressed.
      const all = page.getByRole('button', { name: 'All', exact: true });
      await all.focus();
      await kb.press(' ');
      assert.equal(await page.evaluate(() => document.activeElement?.tagName), 'BODY');
      assert.equal(await page.getByText('64 selected').count(), 0);

      await kb.press('Control+,');
      await page.getByRole('dialog', { name: 'Settings' }).waitFor();
    });
  });
});

const storedLayout = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('lumentide.layout') ?? 'null'));
const width = async (locator) => (await locator.boundingBox()).width;

describe('leaving the page', () => {
  /** Closes the page as a person closing the tab would; answers the dialogs it brought up and whether it closed. */
  async function closeTab(page) {
    const dialogs = [];
    const answered = new Promise((resolve) => {
      page.on('dialog', async (dialog) => {
        dialogs.push(dialog.type());
        await dialog.dismiss();
        resolve('stayed');
      });
    });
    const closed = page.waitForEvent('close', { timeout: 30_000 }).then(() => 'closed');
    await page.close({ runBeforeUnload: true });
    const outcome = await Promise.race([answered, closed]);
    // Staying means the page still runs.
    if (outcome === 'stayed') assert.equal(await page.evaluate(() => document.readyState), 'complete');
    return { dialogs, closed: outcome === 'closed' };
  }

  for (const plugin of [false, true]) {
    it(`asks before losing an edited table${plugin ? ' (never inside the plug-in)' : ''}, and never for a clean one`, async () => {
      await withPage(server, { plugin }, async (page) => {
        // A key press first: browsers ask only on pages the user has touched.
        await page.keyboard.press('ArrowRight');
        assert.equal(await text(page, 'editor-frame'), 'Frame 2');
        await page.keyboard.press('Control+d');
        assert.equal(await text(page, 'frame-count'), '65 frames');
        const edited = await closeTab(page);
        assert.deepEqual(edited, plugin ? { dialogs: [], closed: true } : { dialogs: ['beforeunload'], closed: false });
      });
      await withPage(server, { plugin }, async (page) => {
        await page.keyboard.press('ArrowRight');
        assert.equal(await text(page, 'editor-frame'), 'Frame 2');
        assert.deepEqual(await closeTab(page), { dialogs: [], closed: true });
      });
    });
  }
});

describe('layout', () => {
  it('splitters drag, clamp, save and reset on double-click', async () => {
    await withPage(server, {}, async (page) => {
      const lib = page.getByRole('complementary', { name: 'Library column' });
      const side = page.getByRole('complementary', { name: 'Side column' });
      assert.equal(await width(lib), 220);
      assert.equal(await width(side), 320);

      const libSplit = page.getByRole('separator', { name: 'Library width' });
      assert.equal(await libSplit.getAttribute('title'), 'Library width · drag to resize, double-click to reset');
      await dragBy(page, libSplit, 60, 0);
      assert.equal(await width(lib), 280);
      await dragBy(page, libSplit, 500, 0);
      assert.equal(await width(lib), 420);
      assert.equal((await storedLayout(page)).libWidth, 420);
      await libSplit.dblclick();
      assert.equal(await width(lib), 220);
      assert.equal((await storedLayout(page)).libWidth, 220);

      await dragBy(page, page.getByRole('separator', { name: 'Inspector width' }), -400, 0);
      assert.equal(await width(side), 480);

      const table = page.getByRole('region', { name: 'Table panel' });
      const editor = page.getByRole('region', { name: 'Frame editor panel' });
      await dragBy(page, page.getByRole('separator', { name: 'Table and editor heights' }), 0, 900);
      assert.equal((await storedLayout(page)).tableShare, 0.85);
      // The table takes the room down to what the frame editor needs to stay usable.
      const tableH = (await table.boundingBox()).height;
      const editorH = (await editor.boundingBox()).height;
      const drawH = (await page.getByTestId('frame-editor').boundingBox()).height;
      assert.ok(tableH > editorH * 1.5, `table ${tableH} editor ${editorH}`);
      assert.ok(drawH >= 119, `frame editor ${drawH}`);
      await page.getByRole('separator', { name: 'Table and editor heights' }).dblclick();
      assert.equal((await storedLayout(page)).tableShare, 0.5);
    });
  });

  it('loads a stored layout type-checked and clamped', async () => {
    const init = () => localStorage.setItem('lumentide.layout', JSON.stringify({ libWidth: 1000, sideWidth: 'wide', tableOpen: false }));
    await withPage(server, { init }, async (page) => {
      assert.equal(await width(page.getByRole('complementary', { name: 'Library column' })), 420);
      assert.equal(await width(page.getByRole('complementary', { name: 'Side column' })), 320);
      assert.equal(await page.getByTestId('view-3d').count(), 0);
      await page.getByRole('button', { name: 'Show the table' }).click();
      await page.getByTestId('view-3d').waitFor();
      assert.equal((await storedLayout(page)).tableOpen, true);
    });
  });

  it('side panels slide to a rail and back, and the choice is saved', async () => {
    await withPage(server, {}, async (page) => {
      const side = page.getByRole('complementary', { name: 'Side column' });
      await page.getByRole('button', { name: 'Hide inspector' }).click();
      await page.getByRole('button', { name: 'Show the edit' }).waitFor();
      await until(async () => (await width(side)) === 34, 'the side rail');
      assert.equal((await storedLayout(page)).sideOpen, false);
      await page.getByRole('tab', { name: 'Edit' }).waitFor({ state: 'detached' });
      await page.getByRole('button', { name: 'Show the edit' }).click();
      await page.getByRole('tab', { name: 'Sound' }).click();
      await page.getByTestId('sound-panel').waitFor();
      await page.getByRole('tab', { name: 'Edit' }).click();
      assert.equal(await page.getByTestId('sound-panel').isHidden(), true);
      assert.equal(await page.getByTestId('inspector').isVisible(), true);
      await until(async () => (await width(side)) === 320, 'the side panel');

      await page.getByRole('button', { name: 'Hide the library' }).click();
      await until(async () => (await width(page.getByRole('complementary', { name: 'Library column' }))) === 34, 'the library rail');
      await page.getByRole('button', { name: 'Show the library' }).click();
      await until(async () => (await width(page.getByRole('complementary', { name: 'Library column' }))) === 220, 'the library');
    });
  });

  it('becomes a portrait layout with a bottom sheet in a narrow window', async () => {
    await withPage(server, { viewport: portrait }, async (page) => {
      assert.equal(await page.getByRole('complementary', { name: 'Library column' }).count(), 0);
      const sheet = page.getByRole('complementary', { name: 'Panel sheet' });
      // Its share of the page, less what the table view and the frame editor need to stay usable.
      const roomy = async () => {
        const view = (await page.getByTestId('view-3d').boundingBox()).height;
        const draw = (await page.getByTestId('frame-editor').boundingBox()).height;
        assert.ok(view >= 119 && draw >= 119, `view ${view}, frame editor ${draw}`);
      };
      const box = await sheet.boundingBox();
      assert.ok(box.height <= Math.round(0.38 * portrait.height) && box.height > 250, `sheet ${box.height}`);
      assert.equal(Math.round(box.width), portrait.width);
      await roomy();
      assert.deepEqual(await page.getByRole('tab').allInnerTexts(), ['Edit', 'Sound', 'Library']);
      await page.getByRole('tab', { name: 'Library' }).click();
      await page.getByTestId('library-panel').waitFor();
      assert.equal((await storedLayout(page)).sideTab, 'library');
      await dragBy(page, page.getByRole('separator', { name: 'Editor and panel heights' }), 0, -900);
      assert.equal((await storedLayout(page)).sheetShare, 0.65);
      assert.ok((await sheet.boundingBox()).height < 0.65 * portrait.height);
      await roomy();
      await dragBy(page, page.getByRole('separator', { name: 'Editor and panel heights' }), 0, 900);
      assert.equal(Math.round((await sheet.boundingBox()).height), 200);
      // The footer stays at the bottom.
      const foot = await page.getByTestId('audition-bar').boundingBox();
      assert.ok(foot.y + foot.height <= portrait.height);
    });
  });

  it('in the plug-in has no library column, Save, Export or footer, and a stored "library" tab shows Edit', async () => {
    const init = () => localStorage.setItem('lumentide.layout', JSON.stringify({ sideTab: 'library' }));
    for (const viewport of [landscape, portrait]) {
      await withPage(server, { plugin: true, init, viewport }, async (page) => {
        assert.equal(await page.getByRole('complementary', { name: 'Library column' }).count(), 0);
        assert.equal(await page.getByRole('button', { name: 'Save' }).count(), 0);
        assert.equal(await page.getByRole('button', { name: 'Export' }).count(), 0);
        assert.equal(await page.getByTestId('audition-bar').count(), 0);
        assert.deepEqual(await page.getByRole('tab').allInnerTexts(), ['Edit', 'Sound']);
        assert.equal(await page.getByRole('tab', { name: 'Edit' }).getAttribute('aria-selected'), 'true');
        const centre = await page.getByRole('main').boundingBox();
        assert.equal(centre.x, 0);
      });
    }
  });
});

const menu = (page) => page.getByRole('menu');
const focusedText = (page) => page.evaluate(() => document.activeElement?.querySelector('.label')?.textContent);

describe('menus', () => {
  // The full frame menu is tall: a tall window lets it open right at the pointer.
  const tall = { width: landscape.width, height: 1400 };

  it('the frame menu opens at the pointer, moves focus with the arrows, runs an item and closes', async () => {
    await withPage(server, { viewport: tall }, async (page) => {
      const editor = page.getByTestId('frame-editor');
      const box = await editor.boundingBox();
      await page.mouse.click(box.x + 40, box.y + 30, { button: 'right' });
      await menu(page).waitFor();
      const at = await menu(page).boundingBox();
      assert.equal(Math.round(at.x), Math.round(box.x + 40));
      assert.equal(Math.round(at.y), Math.round(box.y + 30));
      assert.equal(await focusedText(page), 'Remove keyframe');
      await page.keyboard.press('ArrowDown');
      assert.equal(await focusedText(page), 'Copy wave'); // "Paste wave" is disabled: nothing copied yet
      await page.keyboard.press('ArrowUp');
      await page.keyboard.press('ArrowUp');
      assert.equal(await focusedText(page), 'Delete frame');
      await page.keyboard.press('Escape');
      await menu(page).waitFor({ state: 'detached' });

      await page.mouse.click(box.x + 40, box.y + 30, { button: 'right' });
      await page.getByRole('menuitem', { name: 'Duplicate frame' }).click();
      await menu(page).waitFor({ state: 'detached' });
      assert.equal(await text(page, 'frame-count'), '65 frames');

      await page.mouse.click(box.x + 40, box.y + 30, { button: 'right' });
      await menu(page).waitFor();
      await page.mouse.click(box.x + 400, box.y + 100); // beside the menu
      await menu(page).waitFor({ state: 'detached' });
    });
  });

  it('a menu opened near the bottom-right corner stays 6 px inside the window', async () => {
    await withPage(server, {}, async (page) => {
      await page.evaluate(() =>
        document
          .querySelector('[data-testid="frame-editor"]')
          .dispatchEvent(new MouseEvent('contextmenu', { clientX: 1175, clientY: 755, bubbles: true, cancelable: true })),
      );
      await menu(page).waitFor();
      await until(async () => {
        const box = await menu(page).boundingBox();
        return Math.round(box.x + box.width) === landscape.width - 6 && Math.round(box.y + box.height) === landscape.height - 6;
      }, 'the menu inside the window');
    });
  });

  it('a long touch press opens the context menu and the browser menu stays away', async () => {
    await withPage(server, { hasTouch: true, viewport: tall }, async (page) => {
      const box = await page.getByTestId('frame-editor').boundingBox();
      const cdp = await page.context().newCDPSession(page);
      const x = Math.round(box.x + 60);
      const y = Math.round(box.y + 50);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
      await menu(page).waitFor();
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      const at = await menu(page).boundingBox();
      assert.equal(Math.round(at.x), x);
      assert.equal(Math.round(at.y), y);
      await page.keyboard.press('Escape');
      await menu(page).waitFor({ state: 'detached' });

      // A press that moves more than 8 px is not a long press.
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: x + 20, y }] });
      await page.waitForTimeout(900);
      assert.equal(await menu(page).count(), 0);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    });
  });

  it('the New menu closes on Escape and an outside press; "Empty table" keeps the edited table as a draft', async () => {
    await withPage(server, {}, async (page) => {
      const open = () => page.getByRole('button', { name: 'New' }).click();
      const newMenu = page.getByRole('menu', { name: 'New' });
      await open();
      assert.deepEqual(await newMenu.getByRole('menuitem').locator('.label').allInnerTexts(), [
        'Empty table',
        'Build table',
        'Sample',
        'Wavetable file',
        'Image',
        'Morph between tables',
      ]);
      await page.keyboard.press('Escape');
      await newMenu.waitFor({ state: 'detached' });
      await open();
      await page.getByTestId('frame-editor').click();
      await newMenu.waitFor({ state: 'detached' });

      await page.keyboard.press('Control+d');
      assert.equal(await text(page, 'frame-count'), '65 frames');
      await open();
      await page.getByRole('menuitem', { name: /^Empty table/ }).click();
      assert.equal(await text(page, 'frame-count'), '64 frames');
      assert.equal(await page.getByRole('textbox', { name: 'Table name' }).inputValue(), 'Untitled 2');
      assert.equal(await page.getByRole('button', { name: 'Undo' }).isDisabled(), true);

      await open();
      await page.getByRole('menuitem', { name: /^Build table/ }).click();
      await page.getByRole('dialog', { name: 'Build table' }).waitFor();
    });
  });
});

describe('focus', () => {
  it('a press that brings the window back does not close a dialog; later presses on the backdrop do', async () => {
    await withPage(server, {}, async (page) => {
      await page.getByRole('button', { name: 'Settings' }).click();
      const dialog = page.getByRole('dialog', { name: 'Settings' });
      await dialog.waitFor();
      await page.evaluate(() => window.dispatchEvent(new Event('blur')));
      await page.mouse.click(5, 300);
      assert.equal(await dialog.count(), 1);
      await page.evaluate(() => window.dispatchEvent(new Event('focus')));
      await page.mouse.click(5, 300);
      assert.equal(await dialog.count(), 1);
      await page.mouse.click(5, 300);
      await dialog.waitFor({ state: 'detached' });
    });
  });

  it("the browser's own context menu is kept away except in text fields", async () => {
    await withPage(server, {}, async (page) => {
      const prevented = (selector) =>
        page.evaluate((sel) => {
          const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
          document.querySelector(sel).dispatchEvent(event);
          return event.defaultPrevented;
        }, selector);
      assert.equal(await prevented('[data-testid="inspector"]'), true);
      assert.equal(await prevented('input[aria-label="Table name"]'), false);
      assert.equal(await page.getByRole('menu').count(), 0);
    });
  });
});

describe('toast', () => {
  it('disappears 2.6 s after the last message', async () => {
    await withPage(server, { plugin: true }, async (page) => {
      await page.evaluate(() => {
        window.__toastGone = null;
        new MutationObserver(() => {
          if (window.__toastGone === null && window.__last !== undefined && document.querySelector('[role="status"]') === null) {
            window.__toastGone = performance.now();
          }
        }).observe(document.body, { childList: true, subtree: true });
      });
      await page.evaluate(
        (script) => {
          window.__first = performance.now();
          window.eval(script);
        },
        reply({ type: 'error', message: 'First problem' }),
      );
      await page.getByRole('status').filter({ hasText: 'First problem' }).waitFor();
      await page.waitForFunction(() => performance.now() - window.__first > 1000);
      await page.evaluate(
        (script) => {
          window.__last = performance.now();
          window.eval(script);
        },
        reply({ type: 'error', message: 'That table’s frames don’t fit its shape.' }),
      );
      await page.getByRole('status').filter({ hasText: 'That table’s frames don’t fit its shape.' }).waitFor();
      await page.waitForFunction(() => window.__toastGone !== null, null, { timeout: 15000 });
      const { first, last, gone } = await page.evaluate(() => ({ first: window.__first, last: window.__last, gone: window.__toastGone }));
      assert.ok(gone - last >= 2600 - 5, `hid ${gone - last} ms after the last message`);
      assert.ok(gone - last < 2600 + 1500, `hid ${gone - last} ms after the last message`);
      assert.ok(gone - first > 3600);
    });
  });
});

describe('grids and volumes', () => {
  it('show their shape, layer tools and view switch, and the keys stay within a layer', async () => {
    await withPage(server, {}, async (page) => {
      await loadTable(page, { count: 12, rows: 2, layers: 2 });
      assert.equal(await text(page, 'frame-count'), '3 × 2 × 2');
      assert.equal(await page.getByText('layer 1 / 2').count(), 1);
      await page.getByTestId('grid-view').waitFor();
      assert.equal(await text(page, 'editor-frame'), 'Frame 1, 1 · layer 1');
      const kb = page.keyboard;
      const bar = page.getByTestId('audition-bar');
      const slider = (title) => bar.getByRole('slider', { name: title }).inputValue();
      const positions = async () =>
        `X ${Number(await slider('Audition position across the grid (X)')).toFixed(2)} · Y ${Number(
          await slider('Audition position down the grid (Y)'),
        ).toFixed(2)} · Z ${Number(await slider('Audition position through the layers (Z)')).toFixed(2)}`;
      await kb.press('ArrowDown');
      assert.equal(await text(page, 'editor-frame'), 'Frame 1, 2 · layer 1');
      // The audition position follows the selection.
      assert.equal(await positions(), 'X 0.00 · Y 1.00 · Z 0.00');
      await kb.press('ArrowDown');
      assert.equal(await text(page, 'editor-frame'), 'Frame 1, 2 · layer 1');
      await kb.press(']');
      assert.equal(await text(page, 'editor-frame'), 'Frame 1, 2 · layer 2');
      await page.getByText('layer 2 / 2').waitFor();
      assert.equal(await page.getByRole('combobox', { name: 'Layer' }).inputValue(), '1');
      await kb.press('ArrowUp');
      assert.equal(await text(page, 'editor-frame'), 'Frame 1, 1 · layer 2');
      await kb.press('ArrowLeft');
      assert.equal(await text(page, 'editor-frame'), 'Frame 1, 1 · layer 2');
      await kb.press('[');
      assert.equal(await text(page, 'editor-frame'), 'Frame 1, 1 · layer 1');
      await page.getByRole('combobox', { name: 'Layer' }).selectOption('1');
      assert.equal(await text(page, 'editor-frame'), 'Frame 1, 1 · layer 2');
      // The select gives the focus back, so the keys work again at once.
      await kb.press('ArrowRight');
      assert.equal(await text(page, 'editor-frame'), 'Frame 2, 1 · layer 2');
      assert.equal(await positions(), 'X 0.50 · Y 0.00 · Z 1.00');

      await page.getByRole('button', { name: 'Row', exact: true }).click();
      await page.getByText('3 selected', { exact: true }).waitFor();
      await page.getByRole('radio', { name: 'Cube' }).click();
      await page.getByRole('region', { name: 'Cube view' }).waitFor();
      assert.equal(await page.getByText('layer 2 / 2').count(), 0);
      await page.getByRole('radio', { name: '3D' }).click();
      await page.getByTestId('view-3d').waitFor();

      await loadTable(page, { count: 8, rows: 2 });
      assert.equal(await text(page, 'frame-count'), '4 × 2');
      assert.equal(await page.getByRole('radio', { name: 'Cube' }).count(), 0);
      assert.equal(await page.getByRole('button', { name: 'Delete frame' }).count(), 0);
      await kb.press('Backspace');
      assert.equal(await text(page, 'frame-count'), '4 × 2');
    });
  });
});
