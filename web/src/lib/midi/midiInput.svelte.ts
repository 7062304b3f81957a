// PLACEHOLDER for MIDI input: the calls and stores the page shell uses. The
// MIDI engineer replaces this file.

export type Axis = 'x' | 'y' | 'z';

/** Learned MIDI controls moving the audition positions: each axis's value and its move count. */
export const midiAxisValues = $state({
  x: { value: 0, n: 0 },
  y: { value: 0, n: 0 },
  z: { value: 0, n: 0 },
});

export const midiInput = {
  async start(): Promise<void> {},
};
