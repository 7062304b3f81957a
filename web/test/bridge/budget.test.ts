// The page's copy of the plug-in's size budget is the native core's.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { fitsTableBudget, maxTableSamples, tableTooLarge } from '$lib/bridge';

const header = readFileSync(new URL('../../../core/include/lumentide/size_budget.hpp', import.meta.url), 'utf8');

describe('the size budget', () => {
  it('is the native core’s, limit and words', () => {
    const shift = /kMaxTableSamples = std::uint64_t\{1\} << (\d+);/.exec(header);
    expect(shift).not.toBeNull();
    expect(maxTableSamples).toBe(2 ** Number(shift![1]));
    const words = /kTableTooLarge = "([^"]*)";/.exec(header);
    expect(words).not.toBeNull();
    expect(tableTooLarge).toBe(words![1]);
  });

  it('takes the largest table and refuses one sample more', () => {
    expect(fitsTableBudget(4096 * 2048)).toBe(true);
    expect(fitsTableBudget(4096 * 2048 + 1)).toBe(false);
  });
});
