import { describe, expect, it } from 'vitest';
import { dialogTop } from '$lib/ui/dialogPlace';

describe('a dialog’s place', () => {
  it('opens centred in the window', () => {
    expect(dialogTop(null, 400, 800)).toBe(200);
    expect(dialogTop(null, 790, 800)).toBe(12);
  });

  it('keeps its top edge as its content grows or shrinks', () => {
    expect(dialogTop(200, 490, 800)).toBe(200);
    expect(dialogTop(200, 300, 800)).toBe(200);
  });

  it('moves up only as far as it must to stay inside the window', () => {
    expect(dialogTop(200, 700, 800)).toBe(88);
    expect(dialogTop(200, 900, 800)).toBe(12);
  });
});
