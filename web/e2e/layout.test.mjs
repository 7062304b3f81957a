// What a person can see and reach, with the desktop's classic scrollbars: the main
// screen with its tools and tabs, and each dialog, menu and popover open, at
// 1180 × 760, 1280 × 720, 1920 × 1080 and 600 × 900, stand-alone and in plug-in
// mode. Every control in view can be hit at its centre, nothing is cut off by the
// window, no text runs out of its box or under another control (layoutCheck.mjs).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser } from './browser.mjs';
import { layoutFaults } from './layoutCheck.mjs';
import { layoutSizes, layoutStates, sizeName, storeRoutes, visitStates } from './layoutStates.mjs';
import { serveDist } from './server.mjs';
import { withPage } from './shellPage.mjs';

let server;
before(async () => {
  server = await serveDist();
});
after(async () => {
  await server?.close();
});

describe('the layout checks', () => {
  // Small pages, each with one fault (or none); the pattern the finding must match.
  const cases = [
    [
      'a button under a scrollbar',
      `<div style="width:300px;height:60px;overflow-x:auto;position:relative">
         <div style="width:900px;height:100%"></div>
         <button style="position:absolute;left:10px;top:44px;height:16px;font-size:9px">chip</button>
       </div>`,
      /button “chip” is covered at its centre by div/,
    ],
    [
      'a text wider than its box',
      '<div style="width:40px;white-space:nowrap">a rather long text</div>',
      /text “a rather long text” in div .* runs out of its box/,
    ],
    [
      'a text cut with an ellipsis',
      '<div style="width:60px;white-space:nowrap;overflow:hidden;text-overflow:ellipsis">Browser library</div>',
      /text “Browser library” .* runs out of its box/,
    ],
    [
      'a button half out of the window',
      '<button style="position:fixed;right:-30px;top:10px;width:80px">Done</button>',
      /button “Done” is cut off by the window/,
    ],
    [
      'a control drawn over another',
      `<button style="position:absolute;left:10px;top:10px;width:80px">One</button>
       <button style="position:absolute;left:30px;top:12px;width:80px">Two</button>`,
      /button “One” is covered at its centre by button “Two”/,
    ],
    [
      'a text under a control',
      `<div style="position:absolute;left:10px;top:10px;white-space:nowrap">Browser library</div>
       <button style="position:absolute;left:70px;top:6px;width:40px;height:26px" aria-label="Save"></button>`,
      /text “Browser library” in div.* is covered by button “Save”/,
    ],
    [
      'a popover cut off by its panel',
      `<div style="height:100px;overflow:auto;position:relative">
         <div role="dialog" aria-label="Size" style="position:absolute;top:60px;height:120px;width:100px"></div>
       </div>`,
      /div\[dialog\] “Size” is cut off by div/,
    ],
    [
      'a bar that scrolls sideways',
      '<div style="width:100px;overflow-x:auto;white-space:nowrap"><button>Play</button> <button>with transport</button></div>',
      /div .* scrolls sideways/,
    ],
    [
      'a select too narrow for its choice',
      '<select style="width:60px" aria-label="Bit depth"><option>32-bit float</option></select>',
      /select “Bit depth” cuts its choice “32-bit float”/,
    ],
    [
      'a clean page: controls, a list scrolled out of view, a dialog over the rest',
      `<button>Undo</button> <span>64 frames</span>
       <div style="height:80px;overflow:auto"><p>one</p><p>two</p><p>three</p><p>four</p><button>far down</button></div>
       <div style="position:fixed;inset:0;background:#0008;display:grid;place-items:center">
         <div role="dialog" aria-modal="true" aria-label="Export" style="background:#222;padding:10px"><button>Export</button></div>
       </div>`,
      null,
    ],
  ];

  it('find each kind of fault, and none on a clean page', async () => {
    const browser = await openBrowser({ viewport: { width: 400, height: 300 } });
    try {
      const page = browser.context.pages()[0] ?? (await browser.context.newPage());
      for (const [what, html, expected] of cases) {
        await page.setContent(`<body style="margin:0;font:13px sans-serif">${html}</body>`);
        const faults = await page.evaluate(layoutFaults);
        if (expected === null) assert.deepEqual(faults, [], what);
        else
          assert.ok(
            faults.some((f) => expected.test(f)),
            `${what}: ${JSON.stringify(faults)}`,
          );
      }
    } finally {
      await browser.close();
    }
  });
});

describe('every screen at every window size', { concurrency: true }, () => {
  for (const plugin of [false, true]) {
    it(plugin ? 'in the plug-in' : 'stand-alone', async () => {
      const faults = [];
      await withPage(server, { plugin, init: storeRoutes }, async (page) => {
        await visitStates(page, plugin, async (state, size) => {
          const found = await page.evaluate(layoutFaults, state.check ?? {});
          for (const fault of found) faults.push(`${sizeName(size)} ${state.name}: ${fault}`);
        });
      });
      assert.deepEqual(faults, []);
    });
  }
});

describe('dialogs', () => {
  it('a dialog whose content grows keeps its top edge', async () => {
    await withPage(server, { viewport: layoutSizes[2] }, async (page) => {
      const build = layoutStates.find((s) => s.name === 'build');
      const dialog = page.getByRole('dialog', { name: 'Build table' });
      await page.getByRole('button', { name: /^New/ }).click();
      await page.getByRole('menuitem', { name: /^Build table/ }).click();
      const top = async () => (await dialog.boundingBox()).y;
      const height = async () => (await dialog.boundingBox()).height;
      const opened = { top: await top(), height: await height() };
      // A device that reads a volume: its note and the Z axis make the dialog taller.
      await dialog.getByRole('combobox', { name: 'Build for' }).selectOption({ label: 'Piston Honda Mk III (8 × 8 × 8)' });
      await dialog.locator('.note.device').waitFor();
      assert.ok((await height()) > opened.height + 60, 'the dialog grows');
      assert.equal(await top(), opened.top);
      await dialog.getByRole('combobox', { name: 'Build for' }).selectOption({ index: 0 });
      await dialog.locator('.note.device').waitFor({ state: 'detached' });
      assert.equal(await top(), opened.top);
      await build.close(page);
    });
  });
});

describe('popovers', () => {
  it('open beside their control at every interface size', async () => {
    for (const scale of ['0.75', '1.3']) {
      const init = (value) => localStorage.setItem('lumentide.uiScale', value);
      await withPage(server, { viewport: { width: 1280, height: 900 }, init, initArg: scale }, async (page) => {
        const trigger = page.getByRole('button', { name: /1 row · 64 frames/ });
        await trigger.click();
        const t = await trigger.boundingBox();
        const p = await page.getByTestId('size-picker').boundingBox();
        // Below the trigger, lined up with its right edge.
        assert.ok(
          Math.abs(p.x + p.width - (t.x + t.width)) < 1.5 && p.y > t.y + t.height && p.y < t.y + t.height + 12,
          `${scale}: ${JSON.stringify({ t, p })}`,
        );
      });
    }
  });
});

describe('scrollbars', () => {
  it('follow the colour scheme and leave the frame strip’s chips clear', async () => {
    for (const theme of ['midnight', 'paper']) {
      const init = (name) => localStorage.setItem('lumentide.theme', name);
      await withPage(server, { init, initArg: theme }, async (page) => {
        const seen = await page.evaluate(() => {
          const strip = document.querySelector('[data-testid="frame-strip"]');
          const probe = document.createElement('span');
          probe.style.color = 'var(--line-strong)';
          document.body.append(probe);
          const lineStrong = getComputedStyle(probe).color;
          probe.remove();
          const chip = document.querySelector('[data-span-chip]').getBoundingClientRect();
          const r = strip.getBoundingClientRect();
          return {
            thumb: getComputedStyle(strip, '::-webkit-scrollbar-thumb').backgroundColor === lineStrong,
            track: getComputedStyle(strip, '::-webkit-scrollbar-track').backgroundColor,
            bar: strip.offsetHeight - strip.clientHeight - strip.clientTop,
            chipAboveBar: chip.bottom <= r.top + strip.clientTop + strip.clientHeight,
          };
        });
        assert.deepEqual(seen, { thumb: true, track: 'rgba(0, 0, 0, 0)', bar: 10, chipAboveBar: true }, theme);
      });
    }
  });
});
