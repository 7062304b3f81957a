// Whether the harmonics bars set levels or phases; page-wide, not stored.
export type HarmonicsMode = 'level' | 'phase';

export class HarmonicsModeStore {
  mode = $state<HarmonicsMode>('level');
}

export const harmonicsMode = new HarmonicsModeStore();
