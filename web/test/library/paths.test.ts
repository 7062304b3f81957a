// Library paths: splitting, joining and the names the tree shows.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { joinFolderPath } from '$lib/library/folderBackend';
import { joinBrowserPath } from '$lib/library/browserBackend';
import { folderRootName, loadRoots, rootsPref } from '$lib/library/roots';
import { partsBelow, shownName, splitLibraryPath } from '$lib/library/paths';

import { memoryStorage } from './folderDesktop';

afterEach(() => vi.unstubAllGlobals());

describe('paths', () => {
  it.each([
    ['Pad.wav', { dir: '', name: 'Pad.wav', base: 'Pad', ext: '.wav' }],
    ['sub/Pad copy.wt', { dir: 'sub', name: 'Pad copy.wt', base: 'Pad copy', ext: '.wt' }],
    ['C:\\Tables\\a.b.wav', { dir: 'C:\\Tables', name: 'a.b.wav', base: 'a.b', ext: '.wav' }],
    ['/x/.hidden', { dir: '/x', name: '.hidden', base: '.hidden', ext: '' }],
    ['/x/README', { dir: '/x', name: 'README', base: 'README', ext: '' }],
  ])('splits %s', (path, parts) => {
    expect(splitLibraryPath(path)).toEqual(parts);
  });

  it.each([
    ['/home/me/Tables', 'Pad.wav', '/home/me/Tables/Pad.wav'],
    ['/home/me/Tables/', 'Pad.wav', '/home/me/Tables/Pad.wav'],
    ['C:\\Tables', 'Pad.wav', 'C:\\Tables\\Pad.wav'],
    ['C:\\', 'Pad.wav', 'C:\\Pad.wav'],
    ['C:\\Mixed/dir', 'Pad.wav', 'C:\\Mixed/dir/Pad.wav'],
  ])('joins %s and %s on disk', (base, name, path) => {
    expect(joinFolderPath(base, name)).toBe(path);
  });

  it.each([
    ['', 'Pad.wav', ['Pad.wav']],
    ['', 'sub/Pad.wav', ['sub', 'Pad.wav']],
    ['', '', null],
    ['', '../Pad.wav', null],
    ['', 'sub/./Pad.wav', null],
    ['/home/me/Tables', '/home/me/Tables/Pad.wav', ['Pad.wav']],
    ['/home/me/Tables/', '/home/me/Tables/Pads/Pad.wav', ['Pads', 'Pad.wav']],
    ['/home/me/Tables', '/home/me/Tables', null],
    ['/home/me/Tables', '/home/me/Tables2/Pad.wav', null],
    ['/home/me/Tables', '/home/me/Tables/../.bashrc', null],
    ['/home/me/Tables', '/home/me/Other/Pad.wav', null],
    ['C:\\Tables', 'C:\\Tables\\Pad.wav', ['Pad.wav']],
    ['C:\\', 'C:\\Pad.wav', ['Pad.wav']],
    ['C:\\Tables', 'C:\\Tables\\..\\Windows\\win.ini', null],
  ])('below %j, %j is %j', (base, path, parts) => {
    expect(partsBelow(base, path)).toEqual(parts);
  });

  it('joins browser paths and names roots and files', () => {
    expect(joinBrowserPath('', 'Pad.wav')).toBe('Pad.wav');
    expect(joinBrowserPath('sub', 'Pad.wav')).toBe('sub/Pad.wav');
    expect(folderRootName('/home/me/Tables/')).toBe('Tables');
    expect(folderRootName('D:\\')).toBe('D:');
    expect(folderRootName('/')).toBe('/');
    expect(['Pad.wav', 'Bells.WT', 'Old.wave', 'x.aif'].map(shownName)).toEqual(['Pad', 'Bells', 'Old', 'x.aif']);
  });
});

describe('stored roots', () => {
  it.each([
    [null, false, ['browser']],
    [null, true, []],
    ['not json', false, ['browser']],
    ['[]', false, ['browser']],
    ['{"id":"x"}', false, ['browser']],
    [
      '[{"id":"a","name":"A","kind":"folder","path":"/a"},{"id":"a","name":"B","kind":"folder","path":"/b"},{"id":"c","kind":"folder"}]',
      true,
      ['a'],
    ],
    ['[{"id":"f","name":"F","kind":"folder","path":""}]', true, []],
  ])('%s (desktop %s) gives %j', (stored, desktop, ids) => {
    const storage = memoryStorage();
    if (stored !== null) storage.setItem(`lumentide.${rootsPref}`, stored);
    vi.stubGlobal('localStorage', storage);
    expect(loadRoots(desktop).map((r) => r.id)).toEqual(ids);
  });
});
