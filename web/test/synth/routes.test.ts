// The route list's edits and the reach of modulation from a position.
import { describe, expect, it } from 'vitest';
import { activePairs, canBecome, maxPairs, movePair, nextFreePair, removePair, shownPairs, type Pair } from '$lib/synth/routes';
import { clipNote, modulationReach, overflowMark, reachTitle, scanNote } from '$lib/synth/reach';
import { defaultSettings } from '$lib/synth/settings';

const pair = (source: Pair['source'], target: Pair['target']): Pair => ({ source, target });

describe('route list', () => {
  it('lists the pairs with an amount, sources first, then targets; remembered pairs stay at 0', () => {
    const { mod } = defaultSettings();
    expect(activePairs(mod)).toEqual([pair('env', 'amp')]);
    mod.key.cutoff = 1;
    mod.lfo[0].z = -0.2;
    mod.lfo[0].x = 0.3;
    expect(activePairs(mod)).toEqual([pair('lfo0', 'x'), pair('lfo0', 'z'), pair('env', 'amp'), pair('key', 'cutoff')]);
    const remembered = [pair('vel', 'pitch'), pair('key', 'cutoff')];
    expect(shownPairs(remembered, mod)).toEqual([
      pair('vel', 'pitch'),
      pair('key', 'cutoff'),
      pair('lfo0', 'x'),
      pair('lfo0', 'z'),
      pair('env', 'amp'),
    ]);
  });

  it('moves the amount to a changed source or target, in place', () => {
    const { mod } = defaultSettings();
    mod.lfo[1].y = -0.4;
    const list = [pair('env', 'amp'), pair('lfo1', 'y')];
    const moved = movePair(mod, list, 1, pair('cc2', 'y'));
    expect(moved).toEqual([pair('env', 'amp'), pair('cc2', 'y')]);
    expect([mod.lfo[1].y, mod.cc[2].y]).toEqual([0, -0.4]);
    // Env 1 → Amp takes no negative amount.
    expect(movePair(mod, moved, 1, pair('env2', 'amp'))).toEqual([pair('env', 'amp'), pair('env2', 'amp')]);
    const back = movePair(mod, [pair('env2', 'amp')], 0, pair('env', 'amp'));
    expect(back).toEqual([pair('env', 'amp')]);
    expect([mod.env2.amp, mod.env.amp]).toEqual([0, 0]);
  });

  it('does not offer a pair that is already listed', () => {
    const list = [pair('env', 'amp'), pair('lfo0', 'x')];
    expect(canBecome(list, 1, pair('env', 'amp'))).toBe(false);
    expect(canBecome(list, 1, pair('lfo0', 'amp'))).toBe(true);
    expect(canBecome(list, 0, pair('env', 'amp'))).toBe(true);
    const { mod } = defaultSettings();
    mod.lfo[0].x = 0.5;
    expect(movePair(mod, list, 1, pair('env', 'amp'))).toEqual(list);
    expect([mod.lfo[0].x, mod.env.amp]).toEqual([0.5, 1]);
  });

  it('removes a route by setting it to 0', () => {
    const { mod } = defaultSettings();
    expect(removePair(mod, [pair('env', 'amp')], 0)).toEqual([]);
    expect(mod.env.amp).toBe(0);
  });

  it('adds the first pair not listed, until all 84 are', () => {
    expect(nextFreePair([])).toEqual(pair('lfo0', 'x'));
    expect(nextFreePair([pair('lfo0', 'x'), pair('lfo0', 'y')])).toEqual(pair('lfo0', 'z'));
    const all: Pair[] = [];
    for (let p = nextFreePair(all); p !== null; p = nextFreePair(all)) all.push(p);
    expect(all).toHaveLength(maxPairs);
    expect(maxPairs).toBe(84);
    expect(all.at(-1)).toEqual(pair('cc2', 'amp'));
  });
});

describe('reach of modulation from a position', () => {
  it('clips an X at 0.9 swung by a bipolar LFO 1 of 0.3', () => {
    const { mod, lfos } = defaultSettings();
    mod.lfo[0].x = 0.3;
    const reach = modulationReach(0.9, mod, lfos, 'x');
    expect(reach.lo).toBeCloseTo(0.6, 12);
    expect(reach.hi).toBeCloseTo(1.2, 12);
    expect(reach.overHi).toBeCloseTo(0.2, 12);
    expect(reach.clipped).toBe(true);
    expect(overflowMark(reach.overHi)).toBeCloseTo(0.02, 12);
    expect(clipNote(['X'])).toBe(
      'The X swing runs past the end of the table, where it holds still. Move the position in, or switch the LFO to unipolar.',
    );
    expect(reachTitle(true)).toMatch(/^Part of the swing goes past the end/);
  });

  it('extends one side for unipolar LFOs, envelopes and the other sources; both sides for the key', () => {
    const { mod, lfos } = defaultSettings();
    lfos[1].unipolar = true;
    mod.lfo[1].y = 0.2;
    mod.env.y = -0.1;
    mod.vel.y = 0.05;
    mod.key.y = -0.1;
    const reach = modulationReach(0.5, mod, lfos, 'y');
    expect(reach.lo).toBeCloseTo(0.3, 12);
    expect(reach.hi).toBeCloseTo(0.85, 12);
    expect(reach.clipped).toBe(false);
    expect(modulationReach(1.0005, mod, lfos, 'z').clipped).toBe(false);
    expect(modulationReach(0, { ...mod, env2: { ...mod.env2, z: -3 } }, lfos, 'z').overLo).toBe(3);
    expect(overflowMark(3)).toBe(0.1);
  });

  it('names the scanned axes', () => {
    expect(scanNote(['X', 'Y'])).toBe('Scan is sweeping X and Y, so the X and Y position has no effect until you stop Scan.');
  });
});
