// The page's half of the exchange with the plug-in: the handlers of its
// replies, the 33 ms "tick", "ready", and the audio bridge that turns the
// page's audio engine into editor messages. Only inside the plug-in.
import { audioEngine } from '$lib/audio/audioEngine.svelte';
import {
  base64ToFloats,
  isPlugin,
  onPluginMessage,
  openReadyGate,
  postToPlugin,
  seedEchoCache,
  seedTableEcho,
  type PluginMessage,
} from '$lib/bridge';
import { applySynthSettings } from '$lib/synth/synthSettings.svelte';
import { isCount, splitFrames } from '$lib/table/frames';
import { tableStore } from '$lib/table/tableModel.svelte';
import { createAudioBridge } from './audioBridge';
import { startMetaEffect } from './metaEffect.svelte';
import { livePosition, nativeError } from './pluginStores.svelte';

export { livePosition, nativeError } from './pluginStores.svelte';
export { createAudioBridge } from './audioBridge';

/** How often the page asks the plug-in for its live values. */
export const tickMs = 33;

let started = false;

/** A table as the plug-in sends it in "init" and "table". */
export interface PluginTable {
  frameSize?: unknown;
  rows?: unknown;
  layers?: unknown;
  data?: unknown;
}

/**
 * Loads the plug-in's table as the page's current one, without an undo step.
 * A table without one whole frame (frame size 0, no data, unreadable data) is
 * ignored; rows and layers that are not counts, or do not divide the frames,
 * fall back to 1.
 */
export function loadPluginTable(name: unknown, table: unknown): void {
  if (table === null || typeof table !== 'object') return;
  const { frameSize, rows, layers, data } = table as PluginTable;
  if (!isCount(frameSize) || typeof data !== 'string') {
    console.warn('The plug-in sent a table without a frame size or samples; it was ignored.');
    return;
  }
  let samples: Float32Array;
  try {
    samples = base64ToFloats(data);
  } catch {
    console.warn('The plug-in sent unreadable table samples; they were ignored.');
    return;
  }
  const frames = splitFrames(samples, frameSize);
  if (frames.length === 0) return;
  const grid = { rows: isCount(rows) ? rows : 1, layers: isCount(layers) ? layers : 1 };
  tableStore.load(typeof name === 'string' ? name : '', frames, undefined, grid.rows, grid.layers);
  tableStore.fresh = false;
  // The page's audio engine hands the loaded table straight back: no news to the plug-in.
  seedTableEcho({ frameSize, ...grid, frames });
}

export interface PluginState {
  synth?: unknown;
  position?: unknown;
  [member: string]: unknown;
}

/** The plug-in's synth settings (when present) and positions from "init" or "params". */
export function applyPluginState(state: PluginState): void {
  const position = Array.isArray(state.position) ? (state.position as unknown[]) : [];
  seedEchoCache({ synth: state.synth, position: position as number[] });
  if (state.synth !== undefined && state.synth !== null) applySynthSettings(structuredClone(state.synth));
  const [x, y, z] = position;
  if (typeof x !== 'number' || typeof y !== 'number' || typeof z !== 'number') return;
  livePosition.x = x;
  livePosition.y = y;
  livePosition.z = z;
  livePosition.version += 1;
}

function onInit(message: PluginMessage): void {
  loadPluginTable(message.name, message.table);
  applyPluginState(message);
  openReadyGate();
  startMetaEffect();
}

/** Shows a failure of the plug-in's (or one the page met on its behalf) as a toast. */
function showNativeError(text: string): void {
  nativeError.message = text;
  nativeError.version += 1;
}

function onError(message: PluginMessage): void {
  showNativeError(typeof message.message === 'string' ? message.message : String(message.message ?? ''));
}

/** Starts the exchange with the plug-in (once); does nothing outside it. */
export function startPluginSession(): void {
  if (!isPlugin || started) return;
  started = true;
  onPluginMessage('init', onInit);
  onPluginMessage('params', (message) => applyPluginState(message));
  onPluginMessage('table', (message) => loadPluginTable(message.name, message.table));
  onPluginMessage('error', onError);
  audioEngine.useBridge(() =>
    createAudioBridge({
      previewing: () => audioEngine.previewing,
      pageFrames: () => tableStore.frames,
      refuse: showNativeError,
    }),
  );
  audioEngine.ensure().catch((error: unknown) => console.error('The plug-in audio bridge failed to start', error));
  setInterval(() => postToPlugin({ type: 'tick' }), tickMs);
  postToPlugin({ type: 'ready' });
}
