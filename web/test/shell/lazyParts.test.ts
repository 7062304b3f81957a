import { describe, expect, it } from 'vitest';
import { loadOnce, partFailedText } from '$lib/shell/lazyParts';

describe('parts loaded when first opened', () => {
  it('load once and keep the module', async () => {
    let loads = 0;
    const part = loadOnce(async () => ({ n: ++loads }));
    const [a, b] = await Promise.all([part(), part()]);
    expect(a).toBe(b);
    expect(await part()).toBe(a);
    expect(loads).toBe(1);
  });

  it('forget a failed load, so the next opening tries again', async () => {
    let loads = 0;
    const part = loadOnce(async () => {
      if (++loads === 1) throw new Error('Failed to fetch dynamically imported module');
      return 'module';
    });
    await expect(part()).rejects.toThrow('Failed to fetch');
    expect(await part()).toBe('module');
    expect(loads).toBe(2);
    expect(partFailedText(new Error('offline'))).toBe('Couldn’t open it: offline');
  });
});
