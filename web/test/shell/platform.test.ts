import { describe, expect, it, vi } from 'vitest';
import { desktopPlatform } from '$lib/platform';
import { createFakeDesktop } from '$lib/platform/fake';

describe('desktop platform', () => {
  it('calls the desktop app by command name and passes its answers on', async () => {
    const fake = createFakeDesktop();
    const p = desktopPlatform(fake.api);
    fake.answers.set('dialog_save', 'C:\\Tables\\Pad.wav');
    fake.answers.set('fs_read', [82, 73, 70, 70]);
    fake.answers.set('fs_list', [{ name: 'a.wav', isFolder: false }, { name: 'Sets', isFolder: true }, { name: 'b.wt' }]);
    fake.answers.set('midi_inputs', ['Keys', 'Knobs']);
    fake.answers.set('midi_listen', (args?: Record<string, unknown>) => args?.names);
    fake.answers.set('dialog_ask', true);

    expect(await p.saveDialog({ defaultPath: 'Pad.wav', filters: [{ name: 'WAV', extensions: ['wav'] }] })).toBe('C:\\Tables\\Pad.wav');
    expect(Array.from(await p.readFile('/x.wav'))).toEqual([82, 73, 70, 70]);
    expect(await p.listFolder('/')).toEqual([
      { name: 'a.wav', isFolder: false },
      { name: 'Sets', isFolder: true },
      { name: 'b.wt', isFolder: false },
    ]);
    expect(await p.midiInputs()).toEqual(['Keys', 'Knobs']);
    expect(await p.midiListen(['Keys'])).toEqual(['Keys']);
    expect(
      await p.ask('Discard unsaved changes to the current table?', {
        title: 'Lumentide',
        kind: 'warning',
        okLabel: 'Discard',
        cancelLabel: 'Cancel',
      }),
    ).toBe(true);
    await p.removeFile('C:\\Tables\\Pad.wav');
    await p.setBackground('#0e1013');
    await p.showWindow();
    expect(fake.calls.map((c) => c.command)).toEqual([
      'dialog_save',
      'fs_read',
      'fs_list',
      'midi_inputs',
      'midi_listen',
      'dialog_ask',
      'fs_remove',
      'window_background',
      'window_show',
    ]);
    expect(fake.calls[6].args).toEqual({ path: 'C:\\Tables\\Pad.wav' });
    expect(fake.calls[7].args).toEqual({ colour: '#0e1013' });
  });

  it('answers null for a cancelled dialog and refuses malformed answers with a clear error', async () => {
    const fake = createFakeDesktop();
    const p = desktopPlatform(fake.api);
    expect(await p.folderDialog({ title: 'Add a wavetable folder' })).toBeNull();
    fake.answers.set('fs_read', 'not bytes');
    await expect(p.readFile('/x')).rejects.toThrow('The desktop app answered "fs_read" with something other than bytes.');
    fake.answers.set('fs_list', [{ isFolder: true }]);
    await expect(p.listFolder('/')).rejects.toThrow('an entry without a name');
    fake.answers.set('midi_inputs', [1, 2]);
    await expect(p.midiInputs()).rejects.toThrow('a list of names');
  });

  it('passes MIDI events as three bytes and drops malformed ones; follows the window focus', async () => {
    const fake = createFakeDesktop();
    const p = desktopPlatform(fake.api);
    const got: number[][] = [];
    await p.onMidi((bytes) => got.push(bytes));
    fake.emit('midi', [0x90, 60, 100]);
    fake.emit('midi', 'garbage');
    fake.emit('midi', [0x90, 300, 1]);
    expect(got).toEqual([[0x90, 60, 100]]);

    const focus = vi.fn();
    const stop = p.onFocusChange(focus);
    await Promise.resolve();
    fake.emit('focus', false);
    fake.emit('focus', true);
    stop();
    fake.emit('focus', false);
    expect(focus.mock.calls).toEqual([[false], [true]]);
  });

  it('never throws from the log', () => {
    const p = desktopPlatform({
      invoke: () => {
        throw new Error('gone');
      },
      listen: async () => () => {},
    });
    expect(() => p.log('error', 'x')).not.toThrow();
  });
});
