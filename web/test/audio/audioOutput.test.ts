// The engine's output over an oscillator node, and the parameters the engine
// remembers for it.
import { describe, expect, it } from 'vitest';
import { oscOutput, type AudioOutput } from '$lib/audio/audioOutput';
import { OscParams } from '$lib/audio/oscParams';
import { FakeContext, FakeNode } from './fakeAudio';

function nodeOutput() {
  const node = new FakeNode(() => {});
  const context = new FakeContext();
  context.currentTime = 3;
  return { node, context, output: oscOutput({ context, node }, 'chains') };
}

describe('an oscillator node as output', () => {
  it('posts messages with the buffers they hand over, and sets parameters from the context’s time', () => {
    const { node, output } = nodeOutput();
    const chains = new Float32Array(4);
    output.post({ type: 'allOff' });
    output.post({ type: 'tablePart', indices: new Int32Array(1), chains }, [chains.buffer]);
    output.write('position', 0.5);
    output.set('scanRate', 2);
    output.move('positionY', 0.25, 0.01);
    expect(node.posted.map((m) => m.type)).toEqual(['allOff', 'tablePart']);
    expect(node.transfers).toEqual([[], [chains.buffer]]);
    expect(node.params.get('position')!.calls).toEqual([['value', 0.5]]);
    expect(node.params.get('scanRate')!.calls).toEqual([['set', 2, 3]]);
    expect(node.params.get('positionY')!.calls).toEqual([['target', 0.25, 3, 0.01]]);
  });

  it('resumes only a suspended context, and hands the reports on', () => {
    const { node, context, output } = nodeOutput();
    output.wake();
    context.state = 'suspended';
    output.wake();
    expect(context.resumed).toBe(1);
    const reports: unknown[] = [];
    output.listen((report) => reports.push(report));
    node.report({ type: 'mod' });
    expect(reports).toEqual([{ type: 'mod' }]);
  });
});

describe('the remembered parameters', () => {
  it('clamp and remember base positions, hold rates back for a preview, and restore both', () => {
    const { node, output } = nodeOutput();
    let current: AudioOutput | null = null;
    const params = new OscParams(() => current);
    // Remembered without an output, written to one when it comes.
    params.setBase(0, 1.5);
    params.setBase(2, -1);
    params.setRates(0.5, 0.25, 0, false);
    current = output;
    params.writeAll(output);
    expect([...node.params].map(([name, p]) => [name, p.value])).toEqual([
      ['position', 1],
      ['positionY', 0],
      ['positionZ', 0],
      ['scanRate', 0.5],
      ['scanRateY', 0.25],
      ['scanRateZ', 0],
    ]);
    params.setBase(1, 0.75);
    expect(node.params.get('positionY')!.calls.at(-1)).toEqual(['target', 0.75, 3, 0.01]);
    params.setRates(1, 0, 0, true);
    expect(node.params.get('scanRate')!.calls).toHaveLength(1);
    params.move('position', 0.1, 0.005);
    params.restore(0.005);
    expect(node.params.get('scanRate')!.calls.at(-1)).toEqual(['set', 1, 3]);
    expect(node.params.get('position')!.calls.at(-1)).toEqual(['target', 1, 3, 0.005]);
    expect(params.scanFrom()).toEqual({ type: 'scanFrom', x: 1, y: 0.75, z: 0 });
  });
});
