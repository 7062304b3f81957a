// The oscillator's six parameters as the page last set them: the base
// positions (moved smoothly) and the scan speeds (set at once). They are
// remembered, so that an output attached later, or after a failure, starts
// from them, and a preview's moves can be undone. Main thread only.

import { PARAM_NAMES, type ParamName, type ScanFromMessage } from '../../worklet/messages';
import type { AudioOutput } from './audioOutput';

const POSITION_PARAMS = ['position', 'positionY', 'positionZ'] as const;

/** Time constant of the page's own position moves. */
const MOVE_SECONDS = 0.01;

const clamp01 = (v: number): number => (v > 0 ? (v < 1 ? v : 1) : 0);

export class OscParams {
  private readonly values = Object.fromEntries(PARAM_NAMES.map((name) => [name, 0])) as Record<ParamName, number>;

  /** `output`: the output in use, if any (moves apply only to one). */
  constructor(private readonly output: () => AudioOutput | null) {}

  /** Base position of axis 0 (X), 1 (Y) or 2 (Z): clamped to 0..1, remembered and moved to. */
  setBase(axis: number, value: number): void {
    const v = clamp01(value);
    this.values[POSITION_PARAMS[axis]] = v;
    this.move(POSITION_PARAMS[axis], v, MOVE_SECONDS);
  }

  /** Remembers the scan speeds; sets them at once unless `hold` (a preview sets its own). */
  setRates(x: number, y: number, z: number, hold: boolean): void {
    this.values.scanRate = x;
    this.values.scanRateY = y;
    this.values.scanRateZ = z;
    if (!hold) this.setRatesNow(x, y, z);
  }

  /** Sets the scan speeds at once without remembering them. */
  setRatesNow(x: number, y: number, z: number): void {
    this.set('scanRate', x);
    this.set('scanRateY', y);
    this.set('scanRateZ', z);
  }

  /** Moves a parameter smoothly toward `value` without remembering it. */
  move(name: ParamName, value: number, seconds: number): void {
    this.output()?.move(name, value, seconds);
  }

  /** Back to the remembered values: the scan speeds at once, the positions over `seconds`. */
  restore(seconds: number): void {
    const v = this.values;
    this.setRatesNow(v.scanRate, v.scanRateY, v.scanRateZ);
    for (const name of POSITION_PARAMS) this.move(name, v[name], seconds);
  }

  /** Gives a new output every remembered value. */
  writeAll(output: AudioOutput): void {
    for (const name of PARAM_NAMES) output.write(name, this.values[name]);
  }

  /** The scan continues from where the user stands: the remembered base positions. */
  scanFrom(): ScanFromMessage {
    const v = this.values;
    return { type: 'scanFrom', x: v.position, y: v.positionY, z: v.positionZ };
  }

  private set(name: ParamName, value: number): void {
    this.output()?.set(name, value);
  }
}
