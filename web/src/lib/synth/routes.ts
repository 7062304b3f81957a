// The route list of the Sound panel: the (source, target) pairs it lists and the
// edits that move, remove and add them. The panel remembers the pairs it has
// listed, so a route set to 0 stays in its place until it is removed.

import type { ModMatrix, RouteTarget } from './types';
import { isEnvAmp, modSources, modTargets, routeOf, type SourceId } from './vocab';

export interface Pair {
  source: SourceId;
  target: RouteTarget;
}

/** Every pair that can be listed: 12 sources by 7 targets. */
export const maxPairs = modSources.length * modTargets.length;

const samePair = (a: Pair, b: Pair): boolean => a.source === b.source && a.target === b.target;

export const amountOf = (mod: ModMatrix, pair: Pair): number => routeOf(mod, pair.source)[pair.target];

function setAmount(mod: ModMatrix, pair: Pair, value: number): void {
  routeOf(mod, pair.source)[pair.target] = value;
}

function everyPair(): Pair[] {
  return modSources.flatMap((s) => modTargets.map((t) => ({ source: s.id, target: t.id })));
}

/** Pairs whose amount is not 0, sources in order, then targets. */
export function activePairs(mod: ModMatrix): Pair[] {
  return everyPair().filter((pair) => amountOf(mod, pair) !== 0);
}

/** The listed pairs: the remembered ones, then any other pair whose amount is not 0. */
export function shownPairs(remembered: readonly Pair[], mod: ModMatrix): Pair[] {
  const shown = [...remembered];
  for (const pair of activePairs(mod)) if (!shown.some((p) => samePair(p, pair))) shown.push(pair);
  return shown;
}

/** Whether row `index` may change to `candidate`: not when it would repeat another listed pair. */
export function canBecome(list: readonly Pair[], index: number, candidate: Pair): boolean {
  return !list.some((p, i) => i !== index && samePair(p, candidate));
}

/**
 * Row `index` becomes `next`: the old pair's amount moves to the new pair (not
 * below 0 for Env 1 → Amp) and the old pair goes to 0. Answers the new list.
 */
export function movePair(mod: ModMatrix, list: readonly Pair[], index: number, next: Pair): Pair[] {
  const old = list[index];
  if (old === undefined || samePair(old, next) || !canBecome(list, index, next)) return [...list];
  const amount = amountOf(mod, old);
  setAmount(mod, old, 0);
  setAmount(mod, next, isEnvAmp(next.source, next.target) ? Math.max(0, amount) : amount);
  return list.map((p, i) => (i === index ? { ...next } : p));
}

/** Row `index` is removed: its amount goes to 0. Answers the new list. */
export function removePair(mod: ModMatrix, list: readonly Pair[], index: number): Pair[] {
  const old = list[index];
  if (old === undefined) return [...list];
  setAmount(mod, old, 0);
  return list.filter((_, i) => i !== index);
}

/** The first pair, in source then target order, that the list does not hold; null when it holds all. */
export function nextFreePair(list: readonly Pair[]): Pair | null {
  return everyPair().find((pair) => !list.some((p) => samePair(p, pair))) ?? null;
}
