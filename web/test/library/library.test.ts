// The library's files on a real folder (through a stand-in desktop app): free
// names, copies, renames, saving over a file and beside it, and opening.
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { decodeSurge, decodeWav, encodeSurge, encodeWav } from '$lib/lumencore';
import { LibraryStore } from '$lib/library/libraryStore.svelte';
import { deleteLibraryFile, openLibraryFile, renameLibraryFile } from '$lib/library/open';
import { libraryPanelActions } from '$lib/library/panelActions';
import { saveIntoFolder, saveTable, noFolderText } from '$lib/library/save';
import type { LibraryContext } from '$lib/library/context';
import { rootsPref } from '$lib/library/roots';
import { DraftStore } from '$lib/table/drafts.svelte';
import { TableModel } from '$lib/table/tableModel.svelte';
import { loadLibrary, wave } from '../support/tables';
import { folderDesktop, memoryStorage, type FolderDesktop } from './folderDesktop';
import { riffChunks } from './riff';

let desk: FolderDesktop;
let ctx: LibraryContext;

beforeAll(loadLibrary);
beforeEach(() => {
  vi.stubGlobal('localStorage', memoryStorage());
  desk = folderDesktop();
  localStorage.setItem(`lumentide.${rootsPref}`, JSON.stringify([{ id: 'r', name: 'Tables', kind: 'folder', path: desk.root }]));
  const table = new TableModel();
  const drafts = new DraftStore(table, true);
  table.beforeReplace = () => drafts.stash();
  ctx = { library: new LibraryStore({ tablet: false }), table, drafts };
});
afterEach(() => {
  desk.dispose();
  vi.unstubAllGlobals();
});

const files = () => readdirSync(desk.root).sort();
const at = (name: string) => join(desk.root, name);
const frames = (count: number, size = 256) => Array.from({ length: count }, (_, i) => wave(size, 1 + (i % 4), 0.5));
const folder = () => ({ rootId: 'r', path: desk.root });

describe('free names, copies and renames', () => {
  it('numbers a taken name and copies beside the original', async () => {
    const lib = ctx.library;
    expect(await lib.freePath(folder(), 'Pad', 'wav')).toBe(at('Pad.wav'));
    writeFileSync(at('Pad.wav'), 'x');
    expect(await lib.freePath(folder(), 'Pad', 'wav')).toBe(at('Pad 2.wav'));
    expect(await lib.freePath(folder(), '   ', 'wav')).toBe(at('wavetable.wav'));

    expect(await lib.duplicate({ rootId: 'r', path: at('Pad.wav') })).toBe(at('Pad copy.wav'));
    expect(await lib.duplicate({ rootId: 'r', path: at('Pad.wav') })).toBe(at('Pad copy 2.wav'));
    expect(readFileSync(at('Pad copy 2.wav'), 'utf8')).toBe('x');
    expect(files()).toEqual(['Pad copy 2.wav', 'Pad copy.wav', 'Pad.wav']);
  });

  it('renames with the extension kept and refused characters replaced; the table follows', async () => {
    writeFileSync(at('A.wav'), encodeWav(frames(2)[0], 256, 44100, 32, true, 0, 0));
    await openLibraryFile('r', { name: 'A.wav', path: at('A.wav'), dir: false }, ctx);
    ctx.table.frames = frames(2);
    ctx.table.dirty = true;
    const path = await renameLibraryFile({ rootId: 'r', path: at('A.wav') }, 'B:1', ctx);
    expect(path).toBe(at('B_1.wav'));
    expect(files()).toEqual(['B_1.wav']);
    expect(ctx.table.name).toBe('B:1');
    expect(ctx.table.origin).toEqual({ rootId: 'r', path: at('B_1.wav') });
    expect(ctx.table.dirty).toBe(true);
    // The renamed file is still the table's file: saving writes over it.
    expect(await saveTable(ctx)).toBe('Saved B:1');
    expect(files()).toEqual(['B_1.wav']);

    writeFileSync(at('C.wav'), 'c');
    await expect(ctx.library.rename({ rootId: 'r', path: at('C.wav') }, 'B:1')).rejects.toThrow(
      "There's already a file called B_1.wav here.",
    );
    await expect(ctx.library.rename({ rootId: 'r', path: at('C.wav') }, '  ')).rejects.toThrow('Enter a name.');
    expect(await ctx.library.rename({ rootId: 'r', path: at('C.wav') }, ' C ')).toBe(at('C.wav'));
  });

  it('keeps every typed name inside its folder', async () => {
    writeFileSync(at('A.wav'), 'a');
    const renamed = await ctx.library.rename({ rootId: 'r', path: at('A.wav') }, '../../etc/passwd');
    expect(renamed).toBe(at('_.._etc_passwd.wav'));
    expect(await ctx.library.freePath(folder(), '..', 'wav')).toBe(at('wavetable.wav'));
    const made = await ctx.library.newFolder(folder(), '../up');
    expect(made).toBe(at('_up'));
    ctx.table.load('../../escape', frames(2));
    expect(await saveTable(ctx)).toBe('Saved _.._escape.wav');
    expect(files()).toEqual(['_.._escape.wav', '_.._etc_passwd.wav', '_up']);
  });

  it('reports unknown roots and unreadable folders', async () => {
    await expect(ctx.library.read({ rootId: 'gone', path: 'x.wav' })).rejects.toThrow('That library folder is no longer available.');
    await ctx.library.load('r', at('missing'));
    expect(ctx.library.errors[`r:${at('missing')}`]).toMatch(/ENOENT/);
    expect(ctx.library.children[`r:${at('missing')}`]).toEqual([]);
  });
});

describe('deleting', () => {
  const wavOf = (value: number) => encodeWav(new Float32Array(256).fill(value), 256, 44100, 32, true, 0, 0);
  const listed = () => ctx.library.children[`r:${desk.root}`].map((e) => e.name);

  it('deletes a file and lists its folder again', async () => {
    writeFileSync(at('A.wav'), 'a');
    writeFileSync(at('B.wav'), 'b');
    await ctx.library.load('r', desk.root);
    await deleteLibraryFile({ rootId: 'r', path: at('A.wav') }, ctx);
    expect(files()).toEqual(['B.wav']);
    expect(listed()).toEqual(['B.wav']);
  });

  it('leaves the table open without a file when its file goes; drafts of a deleted file keep their edits', async () => {
    writeFileSync(at('Pad.wav'), wavOf(0.5));
    writeFileSync(at('Bell.wav'), wavOf(-0.5));
    await openLibraryFile('r', { name: 'Bell.wav', path: at('Bell.wav'), dir: false }, ctx);
    const bellEdit = frames(2);
    ctx.table.apply(bellEdit);
    await openLibraryFile('r', { name: 'Pad.wav', path: at('Pad.wav'), dir: false }, ctx);
    const padFrames = ctx.table.frames;
    expect(ctx.drafts.forFile({ rootId: 'r', path: at('Bell.wav') })).toBeDefined();

    await deleteLibraryFile({ rootId: 'r', path: at('Pad.wav') }, ctx);
    expect(ctx.table.origin).toBeNull();
    expect([ctx.table.name, ctx.table.frames, ctx.table.dirty]).toEqual(['Pad', padFrames, false]);
    // The next save makes a new file instead of writing back.
    expect(await saveTable(ctx)).toBe('Saved Pad.wav');
    expect(ctx.table.origin).toEqual({ rootId: 'r', path: at('Pad.wav') });

    await deleteLibraryFile({ rootId: 'r', path: at('Bell.wav') }, ctx);
    expect(ctx.drafts.unsaved.map((d) => [d.state.name, d.state.frames])).toEqual([['Bell', bellEdit]]);
    expect(ctx.table.origin).toEqual({ rootId: 'r', path: at('Pad.wav') });
    expect(files()).toEqual(['Pad.wav']);
  });

  it.each([
    ['the parent folder', () => `${desk.root}/../x.wav`],
    ['a folder beside the root', () => `${desk.root}-other/x.wav`],
    ['a dot part inside', () => `${desk.root}/Sub/../Keep.wav`],
    ['the root itself', () => desk.root],
    ['a folder', () => at('Sub')],
    ['a file that is no wavetable', () => at('notes.txt')],
  ])('refuses %s', async (_, path) => {
    mkdirSync(at('Sub'));
    writeFileSync(at('Keep.wav'), 'k');
    writeFileSync(at('notes.txt'), 'n');
    await expect(ctx.library.remove({ rootId: 'r', path: path() })).rejects.toThrow('isn’t a wavetable file in this library.');
    expect(files()).toEqual(['Keep.wav', 'Sub', 'notes.txt']);
    expect(desk.fake.calls.some((c) => c.command === 'fs_remove')).toBe(false);
  });

  it('asks first, with the desktop app’s question, and reports a failure', async () => {
    writeFileSync(at('Pad.wav'), 'p');
    const toasts: string[] = [];
    const actions = libraryPanelActions({ notify: (t) => toasts.push(t), onpending: () => {}, ctx });
    expect(actions.fileMenu({ rootId: 'r', path: at('Pad.wav') }, () => {}).slice(-2)).toEqual([
      { separator: true },
      { label: 'Delete', danger: true, action: expect.any(Function) },
    ]);

    desk.askAnswers.push(false, true, true, true);
    await actions.remove({ rootId: 'r', path: at('Pad.wav') });
    expect(files()).toEqual(['Pad.wav']);
    expect(desk.fake.calls.find((c) => c.command === 'dialog_ask')?.args).toEqual({
      message: 'Delete “Pad.wav”? This can’t be undone.',
      title: 'Lumentide',
      kind: 'warning',
      okLabel: 'Delete',
      cancelLabel: 'Cancel',
    });
    await actions.remove({ rootId: 'r', path: at('Pad.wav') });
    expect(files()).toEqual([]);
    expect(toasts).toEqual([]);

    await actions.remove({ rootId: 'r', path: at('Pad.wav') });
    expect(toasts).toHaveLength(1);
    expect(toasts[0]).toMatch(/^Couldn’t delete: .*ENOENT/);
    await actions.remove({ rootId: 'gone', path: at('Pad.wav') });
    expect(toasts[1]).toBe('Couldn’t delete: That library folder is no longer available.');
  });
});

describe('saving', () => {
  it('writes a new table once, then over its file while the name stays', async () => {
    ctx.table.load('Pad', frames(4));
    expect(await saveTable(ctx)).toBe('Saved Pad.wav');
    expect(ctx.table.origin).toEqual({ rootId: 'r', path: at('Pad.wav') });
    expect(ctx.table.dirty).toBe(false);
    ctx.table.apply(frames(5));
    expect(await saveTable(ctx)).toBe('Saved Pad');
    expect(files()).toEqual(['Pad.wav']);
    expect(decodeWav(new Uint8Array(readFileSync(at('Pad.wav')))).samples.length).toBe(5 * 256);

    // "Save current table here" always makes a new file.
    expect(await saveIntoFolder(folder(), ctx)).toBe('Saved Pad 2.wav');
    // A name that had to be numbered is still the same name: the next save overwrites "Pad 2.wav".
    ctx.table.apply(frames(6));
    expect(await saveTable(ctx)).toBe('Saved Pad');
    expect(files()).toEqual(['Pad 2.wav', 'Pad.wav']);
  });

  it('overwrites a file whose name had characters replaced', async () => {
    ctx.table.load('B:1', frames(2));
    expect(await saveTable(ctx)).toBe('Saved B_1.wav');
    ctx.table.apply(frames(3));
    expect(await saveTable(ctx)).toBe('Saved B:1');
    expect(files()).toEqual(['B_1.wav']);
  });

  it('keeps a .wt file a .wt; a new name goes to a new .wav beside it', async () => {
    writeFileSync(at('Bells.wt'), encodeSurge(new Float32Array(4 * 256).fill(0.25), 256, true));
    await openLibraryFile('r', { name: 'Bells.wt', path: at('Bells.wt'), dir: false }, ctx);
    expect(ctx.table.name).toBe('Bells');
    ctx.table.apply(frames(3));
    expect(await saveTable(ctx)).toBe('Saved Bells');
    const surge = decodeSurge(new Uint8Array(readFileSync(at('Bells.wt'))));
    expect([surge.bitsPerSample, surge.samples.length, surge.frameSizeHint]).toEqual([32, 3 * 256, 256]);
    surge.free();

    ctx.table.name = 'Chimes';
    expect(await saveTable(ctx)).toBe('Saved Chimes.wav');
    expect(ctx.table.origin?.path).toBe(at('Chimes.wav'));
    expect(files()).toEqual(['Bells.wt', 'Chimes.wav']);
  });

  it('saves a grid from a .wt file to a new .wav beside it', async () => {
    writeFileSync(at('Bells.wt'), encodeSurge(new Float32Array(4 * 256).fill(0.25), 256, false));
    await openLibraryFile('r', { name: 'Bells.wt', path: at('Bells.wt'), dir: false }, ctx);
    const before = readFileSync(at('Bells.wt'));
    expect(ctx.table.resize(2, 2, false)).toBeNull();
    expect(await saveTable(ctx)).toBe('Saved Bells.wav (a .wt file can’t hold a grid or volume)');
    expect(readFileSync(at('Bells.wt'))).toEqual(before);
    expect(ctx.table.origin?.path).toBe(at('Bells.wav'));
    const wav = decodeWav(new Uint8Array(readFileSync(at('Bells.wav'))));
    expect([wav.gridCols, wav.gridRows, wav.gridLayers]).toEqual([2, 2, 1]);
    wav.free();
  });

  it('saves a 3 × 2 grid as 49,294 bytes with its wt3d chunk', async () => {
    ctx.table.load('Grid', frames(6, 2048), undefined, 2, 1);
    expect(await saveTable(ctx)).toBe('Saved Grid.wav');
    const bytes = new Uint8Array(readFileSync(at('Grid.wav')));
    expect(bytes.length).toBe(49294);
    const ids = riffChunks(bytes).map((c) => c.id);
    expect(ids).toContain('wt3d');
    expect(ids).toContain('clm ');
    const wav = decodeWav(bytes);
    expect([wav.sampleRate, wav.bitsPerSample, wav.frameSizeHint]).toEqual([44100, 32, 2048]);
    expect([wav.gridCols, wav.gridRows, wav.gridLayers]).toEqual([3, 2, 1]);
    wav.free();
  });

  it('writes nothing without a root', async () => {
    localStorage.setItem(`lumentide.${rootsPref}`, '[]');
    const lib = new LibraryStore({ tablet: false });
    expect(lib.roots).toEqual([]);
    ctx = { ...ctx, library: lib };
    ctx.table.load('Pad', frames(2));
    expect(await saveTable(ctx)).toBe(noFolderText);
    expect(files()).toEqual([]);
    expect(ctx.table.origin).toBeNull();
  });
});

describe('opening', () => {
  it('hands plain audio to the Sample dialog and keeps the old origin', async () => {
    ctx.table.load('Pad', frames(2));
    await saveTable(ctx);
    writeFileSync(at('Voice.wav'), encodeWav(wave(5000, 3, 0.5), 1, 44100, 16, false, 0, 0));
    const source = await openLibraryFile('r', { name: 'Voice.wav', path: at('Voice.wav'), dir: false }, ctx);
    expect(source?.name).toBe('Voice');
    expect(source?.samples.length).toBe(5000);
    expect(ctx.table.origin?.path).toBe(at('Pad.wav'));
  });

  it('brings back the edits of a file left unsaved, and leaves the open file alone', async () => {
    writeFileSync(at('A.wav'), encodeWav(new Float32Array(512).fill(0.5), 256, 44100, 32, true, 0, 0));
    writeFileSync(at('B.wav'), encodeWav(new Float32Array(256).fill(-0.5), 256, 44100, 32, true, 0, 0));
    const a = { name: 'A.wav', path: at('A.wav'), dir: false };
    await openLibraryFile('r', a, ctx);
    const edited = frames(3);
    ctx.table.apply(edited);
    await openLibraryFile('r', a, ctx);
    expect(ctx.table.frames).toBe(edited);
    await openLibraryFile('r', { name: 'B.wav', path: at('B.wav'), dir: false }, ctx);
    expect(ctx.table.frameCount).toBe(1);
    expect(ctx.drafts.list).toHaveLength(1);
    await openLibraryFile('r', a, ctx);
    expect(ctx.table.frames).toBe(edited);
    expect(ctx.table.dirty).toBe(true);
    expect(ctx.table.origin?.path).toBe(at('A.wav'));
  });
});

describe('roots', () => {
  it('adds a chosen folder once and forgets roots without touching files', async () => {
    const lib = ctx.library;
    desk.folderAnswers.push(join(desk.root, 'sub'), desk.root, null);
    writeFileSync(at('Pad.wav'), 'x');
    const sub = await lib.addFolder();
    expect(sub?.name).toBe('sub');
    expect(lib.errors[`${sub?.id}:${at('sub')}`]).toMatch(/ENOENT/);
    expect((await lib.addFolder())?.id).toBe('r');
    expect(await lib.addFolder()).toBeNull();
    expect(JSON.parse(localStorage.getItem(`lumentide.${rootsPref}`) ?? '[]')).toHaveLength(2);
    lib.selectedFolder = { rootId: 'r', path: desk.root };
    lib.removeRoot('r');
    expect(lib.selectedFolder).toBeNull();
    expect(lib.roots.map((r) => r.name)).toEqual(['sub']);
    expect(existsSync(at('Pad.wav'))).toBe(true);
  });

  it('lists folders first, then wavetable files by name with numbers by value', async () => {
    for (const name of ['b10.wav', 'b2.WAV', '.hidden.wav', 'notes.txt', 'a.wt', 'x.wave']) writeFileSync(at(name), 'x');
    await ctx.library.newFolder(folder(), 'Zeta');
    const listed = ctx.library.children[`r:${desk.root}`];
    expect(listed.map((e) => e.name)).toEqual(['Zeta', 'a.wt', 'b2.WAV', 'b10.wav', 'x.wave']);
    expect(listed[0]).toEqual({ name: 'Zeta', path: at('Zeta'), dir: true });
  });
});

describe('the tablet app', () => {
  it('puts its documents folder first among the roots, open', async () => {
    localStorage.setItem(
      `lumentide.${rootsPref}`,
      JSON.stringify([
        { id: 'r', name: 'Tables', kind: 'folder', path: join(desk.root, 'x') },
        { id: 'device', name: 'old', kind: 'folder', path: '/old' },
      ]),
    );
    const lib = new LibraryStore({ tablet: true });
    writeFileSync(at('Pad.wav'), 'x');
    await lib.ensureDeviceRoot();
    expect(lib.roots.map((r) => [r.id, r.name, r.path])).toEqual([
      ['device', 'On My iPad', desk.root],
      ['r', 'Tables', join(desk.root, 'x')],
    ]);
    expect(lib.expanded[`device:${desk.root}`]).toBe(true);
    expect(lib.children[`device:${desk.root}`].map((e) => e.name)).toEqual(['Pad.wav']);
  });
});
