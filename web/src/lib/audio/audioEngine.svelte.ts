// PLACEHOLDER for the page's audio engine: the members and calls the rest of
// the page uses, without any sound. The audio engine replaces this file.
import type { Frame } from '$lib/table/frames';
import type { SynthSettings } from '$lib/synth/types';

export interface ModValues {
  lfo: [number, number, number];
  env: number;
  env2: number;
  vel: number;
  wheel: number;
  pressure: number;
  key: number;
  cc: [number, number, number];
}

const noteNames = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];

/** "C4" for 60, "C#4" for 61, "C-1" for 0. */
export function noteName(note: number): string {
  return `${noteNames[((note % 12) + 12) % 12]}${Math.floor(note / 12) - 1}`;
}

export const modValueDefaults: ModValues = { lfo: [0, 0, 0], env: 0, env2: 0, vel: 0, wheel: 0, pressure: 0, key: 0, cc: [0, 0, 0] };

export interface ScanPosition {
  x: number;
  y: number;
  z: number;
}

export interface ControlValues {
  wheel?: number;
  pressure?: number;
  cc?: number;
  value?: number;
  bend?: number;
}

class AudioEngine {
  running = $state(false);
  note = $state<number | null>(null);
  transport = $state(false);
  scanning = $state(false);
  scanRate = $state(0.1);
  scanRateY = $state(0);
  scanRateZ = $state(0);
  scanWithTransport = $state(true);
  scanPosition = $state.raw<ScanPosition | null>(null);
  modValues = $state.raw<ModValues>(modValueDefaults);
  held = $state.raw<Set<number>>(new Set());
  previewing = $state(false);
  previewHeld = $state.raw<{ x: number; y: number } | null>(null);
  volume = 0.3;

  /** Registers the plug-in session's bridge factory; `ensure` uses it inside the plug-in. */
  useBridge(_create: () => unknown): void {}
  async ensure(): Promise<void> {}
  setSynth(_settings: SynthSettings): void {}
  setTable(_frames: Frame[], _rows = 1, _layers = 1): void {}
  async startPreview(_frames: Frame[], _rows: number, _note: number): Promise<void> {}
  updatePreview(_frames: Frame[], _rows: number): void {}
  holdPreview(_cell: { x: number; y: number } | null): void {}
  stopPreview(): void {}
  setPosition(_value: number): void {}
  setPositionY(_value: number): void {}
  setPositionZ(_value: number): void {}
  setScanRate(_x: number, _y = 0, _z = 0): void {}

  async startTransport(note: number): Promise<void> {
    this.transport = true;
    this.note = note;
  }

  stopTransport(): void {
    this.transport = false;
    this.note = null;
  }

  toggleTransport(note: number): void {
    if (this.transport) this.stopTransport();
    else void this.startTransport(note);
  }

  toggleScan(): void {}
  setScanWithTransport(on: boolean): void {
    this.scanWithTransport = on;
  }

  async noteOn(note: number, _velocity = 0.8): Promise<void> {
    this.held = new Set([...this.held, note]);
    this.note = note;
  }

  async control(_values: ControlValues): Promise<void> {}

  noteOff(note?: number): void {
    if (note === undefined) this.held = new Set();
    else this.held = new Set([...this.held].filter((n) => n !== note));
    this.note = [...this.held].at(-1) ?? (this.transport ? this.note : null);
  }
}

export const audioEngine = new AudioEngine();

/** The current value of a modulation source ("lfo0".."lfo2", "cc0".."cc2" or a member of `modValues`); 0 when missing. */
export function modValue(source: string): number {
  const values = audioEngine.modValues;
  const listed = /^(lfo|cc)(\d)$/.exec(source);
  const value = listed ? values[listed[1] as 'lfo' | 'cc'][Number(listed[2])] : (values as unknown as Record<string, unknown>)[source];
  return typeof value === 'number' ? value : 0;
}
