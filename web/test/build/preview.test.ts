import { describe, expect, it } from 'vitest';
import { DialogPreview, previewNote, type PreviewEngine } from '$lib/build/preview';

/** An engine that records its calls and starts when the test says so. */
function fakeEngine() {
  const calls: string[] = [];
  let finish: (() => void) | null = null;
  const engine: { -readonly [K in keyof PreviewEngine]: PreviewEngine[K] } & { calls: string[]; started: () => Promise<void> } = {
    previewing: false,
    calls,
    startPreview(frames, rows, note) {
      calls.push(`start ${frames.length} ${rows} ${note}`);
      return new Promise<void>((resolve) => {
        finish = () => {
          engine.previewing = true;
          resolve();
        };
      });
    },
    updatePreview(frames, rows) {
      calls.push(`update ${frames.length} ${rows}`);
    },
    holdPreview(cell) {
      calls.push(cell === null ? 'scan' : `hold ${cell.x} ${cell.y}`);
    },
    stopPreview() {
      if (!engine.previewing) return;
      engine.previewing = false;
      calls.push('stop');
    },
    async started() {
      finish?.();
      await Promise.resolve();
      await Promise.resolve();
    },
  };
  return engine;
}

const frames = (n: number) => Array.from({ length: n }, () => new Float32Array(4));

describe('dialog previews', () => {
  it('start once at note 48 while the engine is starting, then send the newest result', async () => {
    const engine = fakeEngine();
    const preview = new DialogPreview(engine);
    preview.start(frames(8), 2);
    preview.hold({ x: 0.5, y: 0 }, frames(8), 2);
    const newer = frames(6);
    preview.update(newer, 3);
    expect(engine.calls).toEqual([`start 8 2 ${previewNote}`, 'hold 0.5 0']);
    await engine.started();
    expect(engine.calls).toEqual([`start 8 2 ${previewNote}`, 'hold 0.5 0', 'update 6 3']);
    preview.update(frames(4), 1);
    expect(engine.calls.at(-1)).toBe('update 4 1');
  });

  it('a stop while the engine is starting ends the preview as soon as it plays', async () => {
    const engine = fakeEngine();
    const preview = new DialogPreview(engine);
    preview.start(frames(8), 1);
    expect(preview.active).toBe(true);
    preview.stop();
    expect(preview.active).toBe(false);
    await engine.started();
    expect(engine.calls).toEqual([`start 8 1 ${previewNote}`, 'stop']);
    expect(engine.previewing).toBe(false);
  });

  it('holding a place starts a preview that is not playing; letting go goes back to scanning; nothing starts without frames', async () => {
    const engine = fakeEngine();
    const preview = new DialogPreview(engine);
    preview.start([], 1);
    expect(engine.calls).toEqual([]);
    preview.hold({ x: 1, y: 0.25 }, frames(16), 4);
    await engine.started();
    preview.hold(null, frames(16), 4);
    expect(engine.calls).toEqual(['hold 1 0.25', `start 16 4 ${previewNote}`, 'scan']);
  });
});
