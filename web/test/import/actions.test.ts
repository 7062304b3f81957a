// The shell's entry points: probes, routing, busy labels, toasts and drops.
import { beforeAll, describe, expect, it } from 'vitest';
import { encodeSurge, init } from '$lib/lumencore';
import { cloudHint, createImportActions, type SampleSource } from '$lib/import';
import { TableModel } from '$lib/table/tableModel.svelte';
import { constantFrames } from '../support/tables';
import { fileOf, sine, unreadableFile, wavBytes } from './fixtures';

beforeAll(async () => {
  await init();
});

function fakeShell(picked: File[] = []) {
  const table = new TableModel();
  table.load('Row', constantFrames(2, 256));
  const seen = {
    toasts: [] as string[],
    busy: [] as string[],
    images: [] as string[],
    samples: [] as SampleSource[],
    info: [] as string[],
    errors: [] as string[],
    picks: [] as [string, boolean][],
    dropping: false,
  };
  const actions = createImportActions({
    notify: (text) => seen.toasts.push(text),
    runBusy: async (label, fn) => {
      seen.busy.push(label);
      return fn();
    },
    openImage: (file) => seen.images.push(file.name),
    openSample: (source) => seen.samples.push(source),
    setDropping: (on) => (seen.dropping = on),
    log: { info: (text: string) => seen.info.push(text), error: (text: string) => seen.errors.push(text) },
    table,
    pick: async (accept, multiple) => {
      seen.picks.push([accept, multiple]);
      return picked;
    },
  });
  return { actions, seen, table };
}

const surge = (name: string, frames = 2) => fileOf(encodeSurge(new Float32Array(frames * 256).fill(0.5), 256, false), name);

/** A file whose reading fails only after other reads have finished. */
function lateUnreadableFile(name: string): File {
  const file = new File([new Uint8Array(10)], name);
  const fail = () => new Promise<ArrayBuffer>((_, reject) => setTimeout(() => reject(new Error('gone')), 0));
  Object.defineProperty(file, 'slice', { value: () => ({ arrayBuffer: fail }) });
  return file;
}

describe('handleImportFiles', () => {
  it('loads one file and says so', async () => {
    const { actions, seen, table } = fakeShell();
    await actions.handleImportFiles([surge('One.wt', 3)]);
    expect(seen.busy).toEqual(['Importing One.wt…']);
    expect(seen.toasts).toEqual(['Loaded One.wt']);
    expect([table.name, table.frameCount]).toEqual(['One', 3]);
    expect(seen.info[0]).toBe('Import: One.wt (0.0 MB)');
    expect(seen.info[1]).toMatch(/^Import done; WASM heap \d+\.\d MB$/);
  });

  it('adds several files and counts them', async () => {
    const { actions, seen, table } = fakeShell();
    await actions.handleImportFiles([surge('x2.wt'), surge('x1.wt')]);
    expect(seen.busy).toEqual(['Importing 2 files…']);
    expect(seen.toasts).toEqual(['Added 2 files']);
    expect(table.frameCount).toBe(6);
  });

  it('sends raw audio to the Sample dialog', async () => {
    const { actions, seen } = fakeShell();
    await actions.handleImportFiles([fileOf(wavBytes({ samples: sine(4000) }), 'Voice.wav')]);
    expect(seen.samples.map((s) => [s.name, s.samples.length])).toEqual([['Voice', 4000]]);
    expect(seen.toasts).toEqual([]);
  });

  it('opens only the first image, ignoring the other files', async () => {
    const { actions, seen, table } = fakeShell();
    const before = table.frames;
    await actions.handleImportFiles([surge('a.wt'), fileOf(new Uint8Array(8), 'Face.png'), fileOf(new Uint8Array(8), 'b.jpg')]);
    expect(seen.images).toEqual(['Face.png']);
    expect(seen.info).toEqual(['Image import: Face.png (0.0 MB)']);
    expect(seen.busy).toEqual([]);
    expect(table.frames).toBe(before);
  });

  it('reports the first failing probe in the files’ order and imports nothing', async () => {
    const { actions, seen, table } = fakeShell();
    const before = table.frames;
    await actions.handleImportFiles([surge('a.wt'), lateUnreadableFile('First.wav'), unreadableFile('Second.wav')]);
    expect(seen.toasts).toEqual([`Couldn’t read “First.wav”. ${cloudHint}`]);
    expect(seen.busy).toEqual([]);
    expect(table.frames).toBe(before);
  });

  it('shows an import failure with its message and logs it', async () => {
    const { actions, seen } = fakeShell();
    await actions.handleImportFiles([fileOf(wavBytes({ samples: sine(64) }), 'Broken.wt')]);
    expect(seen.toasts).toEqual(['Couldn’t import: invalid format: not a Surge .wt file']);
    expect(seen.errors[0]).toMatch(/^Import failed: invalid format: not a Surge \.wt file\n/);
  });

  it('does nothing for no files', async () => {
    const { actions, seen } = fakeShell();
    await actions.handleImportFiles([]);
    expect(seen).toMatchObject({ toasts: [], busy: [] });
  });
});

describe('pickAndImport and importSample', () => {
  it('picks with the accept text and the several-files flag', async () => {
    const { actions, seen } = fakeShell([surge('Picked.wt')]);
    await actions.pickAndImport();
    await actions.pickAndImport('image/*', false);
    expect(seen.picks.map(([accept, multiple]) => [accept.split(',')[0], multiple])).toEqual([
      ['.wt', true],
      ['image/*', false],
    ]);
    expect(seen.toasts).toEqual(['Loaded Picked.wt', 'Loaded Picked.wt']);
  });

  it('a cancelled choice does nothing', async () => {
    const { actions, seen } = fakeShell([]);
    await actions.pickAndImport();
    await actions.importSample();
    expect(seen).toMatchObject({ toasts: [], busy: [], samples: [] });
  });

  it('decodes a sample for the Sample dialog, even a tagged WAV', async () => {
    const { actions, seen } = fakeShell([fileOf(wavBytes({ samples: sine(4096, 2), clm: '<!>2048', rate: 48000 }), 'Loop.wav')]);
    await actions.importSample();
    expect(seen.picks[0]).toEqual(['audio/*,.wav,.wave,.aif,.aiff,.mp3,.m4a,.aac,.flac,.ogg,.caf', false]);
    expect(seen.busy).toEqual(['Decoding Loop.wav…']);
    expect(seen.samples.map((s) => [s.name, s.sampleRate, s.samples.length])).toEqual([['Loop', 48000, 4096]]);
    expect(seen.info[0]).toBe('From sample: Loop.wav (0.0 MB)');
  });

  it('shows a sample’s failure as it is', async () => {
    const { actions, seen } = fakeShell([fileOf(new Uint8Array(0), 'Empty.wav')]);
    await actions.importSample();
    expect(seen.toasts).toEqual([`“Empty.wav” is empty. ${cloudHint}`]);
    const silent = fakeShell([fileOf(wavBytes({ samples: new Float32Array(0) }), 'Silent.wav')]);
    await silent.actions.importSample();
    expect(silent.seen.toasts).toEqual(['“Silent.wav” holds no audio.']);
  });
});

describe('dropping files', () => {
  /** A drag event as the browser gives it, with a data transfer of `files` and `types`. */
  function drag(type: string, files: File[], types: string[], relatedTarget: unknown = {}) {
    let prevented = false;
    const event = {
      type,
      relatedTarget,
      dataTransfer: { files, types, dropEffect: 'none' },
      preventDefault: () => (prevented = true),
    } as unknown as DragEvent;
    return { event, prevented: () => prevented };
  }

  it('shows the highlight while files are over the page and hides it when they leave the window', () => {
    const { actions, seen } = fakeShell();
    const text = drag('dragover', [], ['text/plain']);
    actions.onDragOver(text.event);
    expect([text.prevented(), seen.dropping]).toEqual([true, false]);
    const over = drag('dragover', [], ['Files']);
    actions.onDragOver(over.event);
    expect([over.prevented(), seen.dropping]).toEqual([true, true]);
    actions.onDragLeave(drag('dragleave', [], ['Files'], {}).event);
    expect(seen.dropping).toBe(true);
    actions.onDragLeave(drag('dragleave', [], ['Files'], null).event);
    expect(seen.dropping).toBe(false);
  });

  it('imports dropped files, and tells when a drop carried no file', async () => {
    const { actions, seen } = fakeShell();
    seen.dropping = true;
    const drop = drag('drop', [surge('b10.wt'), surge('b2.wt')], ['Files']);
    await actions.onDropFiles(drop.event);
    expect([drop.prevented(), seen.dropping]).toEqual([true, false]);
    expect(seen.toasts).toEqual(['Added 2 files']);
    await actions.onDropFiles(drag('drop', [], ['Files']).event);
    expect(seen.toasts[1]).toBe(`That file couldn’t be read. ${cloudHint}`);
  });
});
