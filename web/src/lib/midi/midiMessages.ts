// What one MIDI message does: notes, controllers (with 14-bit pairs), pitch
// bend and pressure, and the learned controls that move the audition axes.
// The channel is ignored: only the upper four bits of the status count.
import type { MidiControl } from './controls';

/** Controller values as the audio engine takes them. */
export interface MidiControlValues {
  wheel?: number;
  pressure?: number;
  cc?: number;
  value?: number;
  bend?: number;
}

/** Where a message's effects go. */
export interface MidiActions {
  noteOn(note: number, velocity: number): void;
  /** A note, or every note when none is given. */
  noteOff(note?: number): void;
  control(values: MidiControlValues): void;
  /** Learns the control for the axis waiting for one, then moves every axis mapped to it; true when some axis took it. */
  learnOrMove(control: MidiControl, value: number): boolean;
  /** True when some axis is mapped to this control (learning not counted). */
  isMapped(control: MidiControl): boolean;
}

const NOTE_OFF = 0x80;
const NOTE_ON = 0x90;
const POLY_PRESSURE = 0xa0;
const CONTROLLER = 0xb0;
const CHANNEL_PRESSURE = 0xd0;
const PITCH_BEND = 0xe0;

const MOD_WHEEL = 1;
const ALL_SOUND_OFF = 120;
const ALL_NOTES_OFF = 123;
/** Controllers 0..31 send their most significant byte; 32..63 the least significant byte of the same control. */
const LSB_FIRST = 32;
const LSB_LAST = 63;
const MOD_WHEEL_LSB = LSB_FIRST + MOD_WHEEL;
const FOURTEEN_BIT_MAX = 16383;
const BEND_CENTRE = 8192;

const dataByte = (b: unknown): number => (typeof b === 'number' && Number.isFinite(b) ? Math.trunc(b) & 0x7f : 0);

export class MidiParser {
  /** Most significant bytes of controllers 0..31, for their 14-bit pairs. */
  private readonly msb = new Uint8Array(LSB_FIRST);

  /** Acts on one message [status, data1, data2]; anything else is ignored. */
  handle(bytes: readonly number[], actions: MidiActions): void {
    const status = bytes[0];
    if (typeof status !== 'number' || !(status >= 0x80 && status <= 0xef)) return;
    const kind = status & 0xf0;
    const d1 = dataByte(bytes[1]);
    const d2 = dataByte(bytes[2]);

    if (kind === CONTROLLER && d1 !== ALL_SOUND_OFF && d1 !== ALL_NOTES_OFF) {
      if (this.controller(d1, d2, actions)) return;
    }

    if (kind === PITCH_BEND) {
      const raw = d2 * 128 + d1;
      if (!actions.learnOrMove({ bend: true }, raw / FOURTEEN_BIT_MAX)) actions.control({ bend: raw / BEND_CENTRE - 1 });
    } else if (kind === NOTE_ON && d2 > 0) {
      actions.noteOn(d1, d2 / 127);
    } else if (kind === NOTE_OFF || kind === NOTE_ON) {
      actions.noteOff(d1);
    } else if (kind === CONTROLLER && (d1 === ALL_NOTES_OFF || d1 === ALL_SOUND_OFF)) {
      actions.noteOff();
    } else if (kind === CONTROLLER && d1 === MOD_WHEEL) {
      actions.control({ wheel: d2 / 127 });
    } else if (kind === POLY_PRESSURE) {
      actions.control({ pressure: d2 / 127 });
    } else if (kind === CHANNEL_PRESSURE) {
      actions.control({ pressure: d1 / 127 });
    }
  }

  /** A controller's own message; true when a learned axis took it and nothing else follows. */
  private controller(d1: number, d2: number, actions: MidiActions): boolean {
    const isLsb = d1 >= LSB_FIRST && d1 <= LSB_LAST;
    const fine = isLsb ? (128 * this.msb[d1 - LSB_FIRST] + d2) / FOURTEEN_BIT_MAX : 0;
    if (isLsb && actions.isMapped({ cc: d1 - LSB_FIRST })) {
      actions.learnOrMove({ cc: d1 - LSB_FIRST }, fine);
      return true;
    }
    if (d1 < LSB_FIRST) this.msb[d1] = d2;
    if (actions.learnOrMove({ cc: d1 }, d2 / 127)) return true;
    if (isLsb) {
      actions.control(d1 === MOD_WHEEL_LSB ? { cc: MOD_WHEEL, value: fine, wheel: fine } : { cc: d1 - LSB_FIRST, value: fine });
    } else {
      actions.control({ cc: d1, value: d2 / 127 });
    }
    return false;
  }
}
