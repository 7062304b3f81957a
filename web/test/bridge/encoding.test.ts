import { describe, expect, it } from 'vitest';
import { base64ToFloats, floatsToBase64 } from '$lib/bridge/base64';
import { stableJson } from '$lib/bridge/stableJson';

describe('stableJson', () => {
  it('sorts the keys of every object and keeps array order', () => {
    expect(stableJson({ b: 1, a: { d: 2, c: [3, { f: 4, e: 5 }] } })).toBe('{"a":{"c":[3,{"e":5,"f":4}],"d":2},"b":1}');
  });

  it('gives the same text for records whose keys were created in another order', () => {
    expect(stableJson({ x: null, y: [1, 'a'], z: true })).toBe(stableJson({ z: true, y: [1, 'a'], x: null }));
  });

  it.each([
    [{ b: 0, B: 0, a: 0, _: 0 }, '{"B":0,"_":0,"a":0,"b":0}'],
    [{ 2: 'two', 10: 'ten', a: 1 }, '{"10":"ten","2":"two","a":1}'],
    [{ z: undefined, f: () => 0, d: new Date(0), n: Number.NaN, l: [undefined] }, '{"d":"1970-01-01T00:00:00.000Z","l":[null],"n":null}'],
  ])('compares keys by code unit and writes values as JSON does: %j', (value, text) => {
    expect(stableJson(value)).toBe(text);
  });
});

describe('sample encoding', () => {
  it('encodes 1.0 as the bytes 00 00 80 3F', () => {
    expect(floatsToBase64(new Float32Array([1]))).toBe('AACAPw==');
    expect([...base64ToFloats('AACAPw==')]).toEqual([1]);
  });

  it('encodes only the bytes of a subarray', () => {
    const whole = new Float32Array([7, 1, 9]);
    expect(floatsToBase64(whole.subarray(1, 2))).toBe('AACAPw==');
  });

  it('round-trips 10,000 floats (more than one slice of bytes)', () => {
    const samples = Float32Array.from({ length: 10000 }, (_, i) => Math.sin(i * 0.01) * (i % 7));
    const back = base64ToFloats(floatsToBase64(samples));
    expect(back).toEqual(samples);
  });

  it('refuses a decoded length that is not whole floats', () => {
    expect(() => base64ToFloats('AAAA')).toThrow(RangeError);
  });
});
