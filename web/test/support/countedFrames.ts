// Frames that count the samples read from them, to check which frames a kept
// summary scans again after an edit.

export interface CountedFrame {
  frame: Float32Array;
  /** Samples read so far. */
  reads(): number;
}

export function countedFrame(values: ArrayLike<number>): CountedFrame {
  const target = Float32Array.from(values);
  let reads = 0;
  const frame = new Proxy(target, {
    get(t, key) {
      if (typeof key === 'string' && /^\d+$/.test(key)) reads++;
      const value = Reflect.get(t, key);
      return typeof value === 'function' ? value.bind(t) : value;
    },
  });
  return { frame, reads: () => reads };
}
