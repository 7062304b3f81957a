import { describe, expect, it } from 'vitest';
import { noun, plural } from '$lib/text/plural';

describe('counts in texts', () => {
  it('are singular for exactly one and plural otherwise', () => {
    expect([0, 1, 2, 64].map((n) => plural(n, 'frame'))).toEqual(['0 frames', '1 frame', '2 frames', '64 frames']);
    expect(plural(1, 'needs', 'need')).toBe('1 needs');
    expect(plural(3, 'needs', 'need')).toBe('3 need');
    expect(plural(1234, 'sample', undefined, (1234).toLocaleString('en-US'))).toBe('1,234 samples');
    expect(noun(1, 'is', 'are')).toBe('is');
    expect(noun(0.5, 'frame')).toBe('frames');
  });
});
