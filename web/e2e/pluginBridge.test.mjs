// The page against the real plug-in core through lumentide-editor-bridge (the
// editor host on standard input and output; see tools/editor_bridge): the
// start-up exchange, drawing that changes the rendered sound, host parameter
// changes reaching the Sound panel, notes the page plays, and previews that
// never become the stored table. Needs the native release build.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { openPluginPage } from '../../tools/editor_bridge/page_session.mjs';
import { drag, editorPoint } from './frameEditorPage.mjs';
import { engineDo } from './sessionPage.mjs';
import { until } from './shellPage.mjs';
import { openSoundPanel } from './soundPage.mjs';

const bridge =
  process.env.LUMENTIDE_EDITOR_BRIDGE ??
  fileURLToPath(new URL('../../build/release/tools/editor_bridge/lumentide-editor-bridge', import.meta.url));
const skip = existsSync(bridge) ? false : `no editor bridge at ${bridge} (build the native release first)`;

/** Sends a host line and waits for its one answer line ("@audio ...", "@state ..."). */
function ask(session, line, prefix) {
  return new Promise((resolve) => {
    session.onAnswer(prefix, resolve);
    session.send(line);
  });
}

async function open() {
  const session = await openPluginPage(chromium, { bridge });
  const { page } = session;
  await page.setViewportSize({ width: 1180, height: 760 });
  return session;
}

const types = (list) => list.map((m) => m.type);
const posts = (session) => session.posts.map((t) => JSON.parse(t));
const ticks = (session) => session.posts.filter((t) => t === '{"type":"tick"}').length;

async function settled(session) {
  const n = ticks(session);
  await until(() => ticks(session) >= n + 4, 'four more ticks', 30000);
}

/** A note rendered from silence: note on, 4800 samples, note off and a long release. */
async function renderNote(session, key = 60) {
  session.send(`@note on ${key} 1`);
  const { data } = JSON.parse(await ask(session, '@audio 4800', '@audio '));
  session.send(`@note off ${key}`);
  await ask(session, '@audio 96000', '@audio ');
  return Buffer.from(data, 'base64');
}

describe('the page against the plug-in', { skip }, () => {
  let session;
  before(async () => {
    session = await open();
  });
  after(async () => {
    await session?.close();
  });

  it('starts with "ready" and one "meta", sends neither the table nor the settings back, and leaves the saved state as it was', async () => {
    const { page } = session;
    await page.getByTestId('frame-count').waitFor({ timeout: 30000 });
    await until(() => session.replies.some((r) => r.type === 'init'), '"init"', 30000);
    await settled(session);
    const init = session.replies.find((r) => r.type === 'init');
    const sent = posts(session).filter((m) => m.type !== 'tick' && m.type !== 'zoom');
    assert.deepEqual(types(sent), ['ready', 'meta']);
    assert.deepEqual(sent[1], { type: 'meta', name: init.name });
    // Every tick after "init" is answered with "live" alone.
    const answered = () => session.replies.slice(session.replies.indexOf(init) + 1);
    await until(() => answered().length >= 4, 'four answers after "init"', 30000);
    const after = answered();
    assert.deepEqual([...new Set(types(after))], ['live']);
    assert.equal(await page.getByTestId('frame-count').innerText(), `${init.table.frameSize === 2048 ? 5 : '?'} frames`);
  });

  it('keeps the saved state byte for byte through opening the editor', async () => {
    const fresh = await open();
    try {
      const beforePage = await ask(fresh, '@state', '@state ');
      await until(() => fresh.replies.some((r) => r.type === 'init'), '"init"', 30000);
      await settled(fresh);
      assert.equal(await ask(fresh, '@state', '@state '), beforePage);
    } finally {
      await fresh.close();
    }
  });

  it('a host parameter change shows in the Sound panel within two ticks', async () => {
    const { page } = session;
    const panel = await openSoundPanel(page);
    const low = panel.getByRole('button', { name: 'Low' });
    assert.equal(await low.getAttribute('aria-pressed'), 'false');
    session.send('@param 200 1');
    // The bridge reads its lines in order: what it answers after this mark was answered after the change.
    const mark = await new Promise((resolve) => {
      session.onAnswer('@state ', () => resolve(session.replies.length));
      session.send('@state');
    });
    await until(async () => (await low.getAttribute('aria-pressed')) === 'true', 'the filter type', 30000);
    const at = session.replies.findIndex((r) => r.type === 'params');
    assert.equal(session.replies[at - 1].type, 'live', 'the tick that brought "params"');
    const ticksBefore = session.replies.slice(mark, Math.max(mark, at)).filter((r) => r.type === 'live').length;
    assert.ok(ticksBefore <= 2, `${ticksBefore} ticks before "params"`);
    await settled(session);
    assert.ok(!posts(session).some((m) => m.type === 'worklet' || m.type === 'param'), 'nothing sent back');
  });

  it('a frame drawn in the page changes the plug-in’s sound', async () => {
    const { page } = session;
    const before = await renderNote(session);
    assert.deepEqual(await renderNote(session), before, 'a note from silence renders the same twice');
    await page.getByTestId('frame-editor').waitFor();
    const p = (phase, value) => editorPoint(page, phase, value);
    await drag(page, [await p(0.1, 0.9), await p(0.3, -0.9), await p(0.6, 0.9), await p(0.9, -0.9)]);
    await until(() => posts(session).some((m) => m.type === 'frame'), 'the frame', 30000);
    const afterDrawing = await renderNote(session);
    assert.notDeepEqual(afterDrawing, before);
  });

  it('a note the page plays sounds in the plug-in’s output', async () => {
    const silent = JSON.parse(await ask(session, '@audio 2048', '@audio '));
    assert.equal(silent.peak, 0);
    await engineDo(session.page, 'noteOn', { note: 64 });
    await until(() => posts(session).some((m) => m.type === 'worklet' && m.msg.type === 'noteOn'), 'the note', 30000);
    const sounding = JSON.parse(await ask(session, '@audio 4096', '@audio '));
    assert.ok(sounding.peak > 0.05, `peak ${sounding.peak}`);
    await engineDo(session.page, 'noteOff', { note: 64 });
    await until(() => posts(session).some((m) => m.type === 'worklet' && m.msg.type === 'noteOff'), 'the release', 30000);
    // The release plays out before the next test listens.
    await ask(session, '@audio 96000', '@audio ');
  });

  it('a preview plays but is not stored: saving or closing the editor during it keeps the user’s table', async () => {
    const stored = JSON.parse(await ask(session, '@state', '@state ')).table;
    const userSound = await renderNote(session);
    await engineDo(session.page, 'preview', { count: 3, size: 512 });
    await until(() => posts(session).some((m) => m.type === 'table' && m.preview === true), 'the preview', 30000);
    await settled(session);
    assert.deepEqual(JSON.parse(await ask(session, '@state', '@state ')).table, stored);
    // The host closes the editor while the preview plays.
    session.send('@close');
    assert.deepEqual(JSON.parse(await ask(session, '@state', '@state ')).table, stored);
    // The preview's note is let go, and the user's table plays again.
    await ask(session, '@audio 96000', '@audio ');
    assert.deepEqual(await renderNote(session), userSound);
  });
});
