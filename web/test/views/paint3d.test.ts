// Painting a 3-D scene: the labels come last, each on a plate cleared of the
// lines under it, so that a number reads over the surface.
import { describe, expect, it } from 'vitest';
import { labelBox } from '$lib/views/labelSpacing';
import { paintScene3d } from '$lib/views/paint3d';
import { buildScene3d } from '$lib/views/scene3d';
import { defaultAngle } from '$lib/views/angles';
import { palette3d } from '../support/palettes';

type Call = { name: string; args: number[]; text?: string };

/** A 2-D context that records what is drawn; text is 6 px a character. */
function recordingContext() {
  const calls: Call[] = [];
  const record =
    (name: string) =>
    (...args: unknown[]) =>
      calls.push({
        name,
        args: args.filter((a): a is number => typeof a === 'number'),
        text: typeof args[0] === 'string' ? args[0] : undefined,
      });
  const ctx = {
    calls,
    save: record('save'),
    restore: record('restore'),
    beginPath: record('beginPath'),
    moveTo: record('moveTo'),
    lineTo: record('lineTo'),
    stroke: record('stroke'),
    clearRect: record('clearRect'),
    fillText: record('fillText'),
    transform: record('transform'),
    drawImage: record('drawImage'),
    measureText: (text: string) => ({ width: 6 * text.length }),
  };
  return ctx as unknown as CanvasRenderingContext2D & { calls: Call[] };
}

describe('painting a 3-D scene', () => {
  const frames = Array.from({ length: 64 }, (_, f) =>
    Float32Array.from({ length: 64 }, (_, i) => Math.sin((2 * Math.PI * (1 + (f % 3)) * i) / 64)),
  );
  const scene = buildScene3d({
    frames,
    cols: 64,
    selected: 0,
    angle: defaultAngle,
    width: 610,
    height: 175,
    levelColors: false,
    palette: palette3d,
  });

  it('clears a plate under every label after the lines, and draws the labels over the plates', () => {
    const ctx = recordingContext();
    paintScene3d(ctx, scene, null);
    const at = (name: string) => ctx.calls.flatMap((c, i) => (c.name === name ? [i] : []));
    const lastStroke = Math.max(...at('stroke'));
    const plates = at('clearRect');
    const texts = at('fillText');
    expect(plates).toHaveLength(scene.labels.length);
    expect(texts).toHaveLength(scene.labels.length);
    expect(Math.min(...plates)).toBeGreaterThan(lastStroke);
    expect(Math.min(...texts)).toBeGreaterThan(Math.max(...plates));
    // Each plate covers its label's text.
    scene.labels.forEach((label, k) => {
      const [x, y, w, h] = ctx.calls[plates[k]].args;
      const box = labelBox(label, 6 * label.text.length);
      expect(x).toBeLessThanOrEqual(box.left);
      expect(y).toBeLessThanOrEqual(box.top);
      expect(x + w).toBeGreaterThanOrEqual(box.right);
      expect(y + h).toBeGreaterThanOrEqual(box.bottom);
      expect(ctx.calls[texts[k]].text).toBe(label.text);
    });
  });
});
