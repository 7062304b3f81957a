// The Build dialog's state: its settings, the highlighted preset, the classic form,
// the device it builds for, and the result recomputed whenever a setting changes.
// Page thread only.
import type { Frame } from '$lib/table/frames';
import type { TableModel } from '$lib/table/tableModel.svelte';
import { Attr, attrBasic } from './attributes';
import { buildDevice, readBuildFor, withDeviceShape, writeBuildFor } from './buildFor';
import { createBuiltTable } from './create';
import { LatestRunner, type Schedule } from './latest';
import { clampClassicCount, computeBuild, type BuildOutcome, type BuildRequest } from './result';
import { harmonicCount, seedWarning } from './seedWarning';
import {
  axisAttr,
  classicPresetCount,
  defaultBuildSettings,
  presetSettings,
  shownAxes,
  type AxisName,
  type BuildPreset,
  type BuildSettings,
  type Dims,
} from './settings';
import { makeShape } from './shapes';
import { layersMax, layersMin, sizeLimit } from './texts';

export interface HeldCell {
  /** Index in the shown layer. */
  index: number;
  x: number;
  y: number;
}

const clampInt = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, Math.round(v)));

/** Sizes the layout can show: columns and rows within its limit, layers 2 … 16 in 3-D. */
function fitLayout(s: BuildSettings): BuildSettings {
  if (s.dims === 1) return s;
  const max = sizeLimit(s.dims);
  return {
    ...s,
    cols: clampInt(s.cols, 1, max),
    rows: clampInt(s.rows, 1, max),
    layers: s.dims === 3 ? clampInt(s.layers, layersMin, layersMax) : s.layers,
  };
}

export class BuildDialogModel {
  settings = $state.raw<BuildSettings>(defaultBuildSettings());
  /** The highlighted preset's name. */
  preset = $state<string | null>(null);
  classic = $state(false);
  classicCount = $state(classicPresetCount);
  /** The device built for, "" for any. */
  deviceId = $state('');
  /** The layer shown and played. */
  layer = $state(0);
  /** The latest result, or null before the first one. */
  outcome = $state.raw<BuildOutcome | null>(null);
  held = $state.raw<HeldCell | null>(null);

  #table: TableModel;
  #runner: LatestRunner<BuildRequest, BuildOutcome>;
  #outcomeFor: BuildRequest | null = null;

  // Read through a method: the derived members below are lazy and run after construction.
  #tableNow(): TableModel {
    return this.#table;
  }

  constructor(table: TableModel, options: { storedDevice?: string; schedule?: Schedule } = {}) {
    this.#table = table;
    this.#runner = new LatestRunner(computeBuild, (outcome, request) => this.#publish(outcome, request), options.schedule);
    let settings = defaultBuildSettings(table.is3D);
    const device = buildDevice(options.storedDevice ?? readBuildFor());
    if (device !== undefined) {
      this.deviceId = device.id;
      settings = withDeviceShape(settings, device);
    }
    this.settings = fitLayout(settings);
  }

  device = $derived(buildDevice(this.deviceId));
  /** Layout and size follow the device. */
  locked = $derived(this.device !== undefined);
  axes = $derived(shownAxes(this.settings.dims));
  focused = $derived(this.#tableNow().selected);

  request = $derived<BuildRequest>({
    settings: this.settings,
    classic: this.classic,
    classicCount: this.classicCount,
    seedFrame: this.#tableNow().current ?? null,
    frameSize: this.#tableNow().frameSize,
  });

  /** The seed's harmonic count, or null when there is no seed to judge (none, or noise). */
  harmonics = $derived.by(() => {
    const { seed } = this.settings;
    if (seed === 'noise') return null;
    const frame = seed === 'selected' ? this.#tableNow().current : makeShape(seed, this.#tableNow().frameSize);
    return frame === undefined || frame.length < 2 ? null : harmonicCount(frame);
  });
  warning = $derived(seedWarning(this.settings, this.classic, this.harmonics));
  /** The axis (if any) that runs through the basic waveforms. */
  basic = $derived<AxisName | null>(this.axes.find((a) => axisAttr(this.settings, a) === attrBasic) ?? null);
  usesNoise = $derived(this.axes.some((a) => axisAttr(this.settings, a) === Attr.noise));

  result = $derived(this.outcome?.result ?? null);
  error = $derived(this.outcome?.error ?? null);
  layers = $derived(this.result?.layers ?? 1);
  rows = $derived(this.result?.rows ?? 1);
  layerSize = $derived(this.result === null ? 0 : this.result.frames.length / this.layers);
  cols = $derived(this.result === null ? 0 : this.layerSize / this.rows);
  shownLayer = $derived(Math.min(this.layer, this.layers - 1));
  layerFrames = $derived<Frame[]>(
    this.result === null ? [] : this.result.frames.slice(this.shownLayer * this.layerSize, (this.shownLayer + 1) * this.layerSize),
  );
  canCreate = $derived(this.result !== null);

  /** Asks for the result of the current settings (coalesced: the newest request wins). */
  recompute(): void {
    this.#runner.request(this.request);
  }

  #publish(outcome: BuildOutcome, request: BuildRequest): void {
    this.outcome = outcome;
    this.#outcomeFor = request;
    const result = outcome.result;
    if (result === null) {
      this.held = null;
      return;
    }
    if (this.layer >= result.layers) this.layer = result.layers - 1;
    // The preview stays held at the same place; the cell under it may differ in the new shape.
    if (this.held !== null) this.holdPosition(this.held.x, this.held.y);
  }

  /** A change made in the form: drops the preset's highlight and leaves the classic form. */
  update(partial: Partial<BuildSettings>): void {
    this.settings = fitLayout({ ...this.settings, ...partial });
    this.preset = null;
    this.classic = false;
  }

  setDims(dims: Dims): void {
    if (this.locked) return;
    this.update({ dims });
  }

  setClassicCount(count: number): void {
    this.classicCount = clampClassicCount(count);
  }

  choosePreset(preset: BuildPreset): void {
    if (preset.classic) {
      this.chooseDevice('');
      this.settings = presetSettings(preset, this.#table.is3D);
      this.classic = true;
      this.classicCount = classicPresetCount;
    } else {
      const settings = presetSettings(preset, this.#table.is3D);
      const device = this.device;
      this.settings = fitLayout(device !== undefined ? withDeviceShape(settings, device) : settings);
      this.classic = false;
    }
    this.preset = preset.name;
  }

  /** Builds for a device ("" for any): stored, and its shape laid over the settings. */
  chooseDevice(id: string): void {
    const device = buildDevice(id);
    this.deviceId = device?.id ?? '';
    writeBuildFor(this.deviceId);
    this.update(device !== undefined ? withDeviceShape(this.settings, device) : {});
  }

  /** Another Noise seed: a random whole number 0 … 999999. */
  rollNoiseSeed(random: () => number = Math.random): void {
    this.update({ noiseSeed: Math.floor(random() * 1_000_000) });
  }

  /** Holds the frame at `index` of the shown layer, or releases it when it is already held. */
  toggleHold(index: number): HeldCell | null {
    if (this.held !== null && this.held.index === index) {
      this.held = null;
      return null;
    }
    return this.holdIndex(index);
  }

  holdIndex(index: number): HeldCell | null {
    const { cols, rows } = this;
    if (this.result === null || index < 0 || index >= this.layerSize) return null;
    const x = cols > 1 ? (index % cols) / (cols - 1) : 0;
    const y = rows > 1 ? Math.floor(index / cols) / (rows - 1) : 0;
    this.held = { index, x, y };
    return this.held;
  }

  /** Holds a position between cells (a drag): the nearest cell counts as the held one. */
  holdPosition(x: number, y: number): HeldCell | null {
    if (this.result === null) return null;
    const { cols, rows } = this;
    const cx = cols > 1 ? Math.round(x * (cols - 1)) : 0;
    const cy = rows > 1 ? Math.round(y * (rows - 1)) : 0;
    this.held = { index: cy * cols + cx, x, y };
    return this.held;
  }

  release(): void {
    this.held = null;
  }

  /**
   * Replaces the table with the result of the current settings and answers the toast,
   * or null when there is nothing to build (the error shows in the dialog).
   */
  create(): string | null {
    let outcome = this.outcome;
    if (outcome === null || this.#outcomeFor !== this.request) {
      // A change is still waiting to be computed: build what the form shows now.
      this.#runner.cancel();
      outcome = computeBuild(this.request);
      this.#publish(outcome, this.request);
    }
    if (outcome.result === null) return null;
    return createBuiltTable(this.#table, outcome.result, {
      centered: this.settings.centered && !this.classic,
      device: this.device,
    });
  }

  dispose(): void {
    this.#runner.dispose();
  }
}
