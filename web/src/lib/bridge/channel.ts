// The page's end of the plug-in message channel: posting (with the ready gate),
// the handler registry and the receive object that the plug-in's reply script calls.
import { isPlugin } from './platform';
import { stableJson } from './stableJson';

export interface PluginMessage {
  type: string;
  [field: string]: unknown;
}

export type PluginHandler = (message: PluginMessage) => void;

interface IpcWindow {
  ipc?: { postMessage(text: string): void };
  __ltPlugin?: { receive(message: PluginMessage): void };
}

function ipcWindow(): IpcWindow | undefined {
  return typeof window === 'undefined' ? undefined : (window as unknown as IpcWindow);
}

// Module state of the page thread, one per page.
let readyGate = false;
const handlers = new Map<string, Set<PluginHandler>>();

/** A table as the plug-in last sent it and the page loaded it. */
export interface TableEcho {
  frameSize: number;
  rows: number;
  layers: number;
  frames: readonly Float32Array[];
}

/** What the page last sent to or received from the plug-in, to drop echoes. */
export const echoCache: { params: Map<string, number>; synth: string; table: TableEcho | null } = {
  params: new Map(),
  synth: '',
  table: null,
};

/** Posts the message's compact JSON text when the web view's channel exists. Not gated. */
export function postToPlugin(message: PluginMessage): void {
  const ipc = ipcWindow()?.ipc;
  if (ipc === undefined || ipc === null) return;
  ipc.postMessage(JSON.stringify(message));
}

/** Posts only once the ready gate is open; earlier messages are dropped, not queued. */
export function postWhenReady(message: PluginMessage): void {
  if (readyGate) postToPlugin(message);
}

export function openReadyGate(): void {
  readyGate = true;
}

export function readyGateOpen(): boolean {
  return readyGate;
}

export interface EchoSeed {
  synth?: unknown;
  position: readonly number[];
}

const positionNames = ['position', 'positionY', 'positionZ'] as const;

/** Remembers the plug-in's synth settings and positions; entries that are not numbers are skipped. */
export function seedEchoCache(state: EchoSeed): void {
  if (state.synth !== undefined && state.synth !== null) echoCache.synth = stableJson(state.synth);
  const position: unknown = state.position;
  if (!Array.isArray(position)) return;
  positionNames.forEach((name, i) => {
    const value: unknown = position[i];
    if (typeof value === 'number' && Number.isFinite(value)) echoCache.params.set(name, value);
  });
}

/**
 * Remembers the table the plug-in sent ("init", "table"): the page's own
 * sending of the same samples back is then no news to the plug-in. It holds
 * until the page sends a table or frame of its own (`forgetTableEcho`).
 */
export function seedTableEcho(table: TableEcho): void {
  echoCache.table = table;
}

export function forgetTableEcho(): void {
  echoCache.table = null;
}

/** The same samples, bit for bit (so -0 differs from 0, and a NaN equals itself). */
function sameBits(a: Float32Array, b: Float32Array): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  const x = new Uint32Array(a.buffer, a.byteOffset, a.length);
  const y = new Uint32Array(b.buffer, b.byteOffset, b.length);
  for (let i = 0; i < x.length; i++) if (x[i] !== y[i]) return false;
  return true;
}

/** True when a table only repeats, bit for bit, the one the plug-in last sent. */
export function isTableEcho(frameSize: number, rows: number, layers: number, frames: readonly Float32Array[]): boolean {
  const echo = echoCache.table;
  if (echo === null || echo.frameSize !== frameSize || echo.rows !== rows || echo.layers !== layers) return false;
  return echo.frames.length === frames.length && frames.every((frame, i) => sameBits(frame, echo.frames[i]));
}

/** True when a frame only repeats, bit for bit, that frame of the table the plug-in last sent. */
export function isFrameEcho(index: number, frame: Float32Array): boolean {
  const echoed = echoCache.table?.frames[index];
  return echoed !== undefined && sameBits(frame, echoed);
}

/** True when a position value only repeats what the plug-in already has (within 1e-6). */
export function isParamEcho(name: string, value: number): boolean {
  const last = echoCache.params.get(name);
  return last !== undefined && Math.abs(last - value) <= 1e-6;
}

/** True when the synth settings equal the ones last exchanged with the plug-in. */
export function isSynthEcho(synth: unknown): boolean {
  return stableJson(synth) === echoCache.synth;
}

/** Registers a handler for one message type; the returned function removes exactly that handler. */
export function onPluginMessage(type: string, handler: PluginHandler): () => void {
  let set = handlers.get(type);
  if (set === undefined) {
    set = new Set();
    handlers.set(type, set);
  }
  set.add(handler);
  return () => {
    handlers.get(type)?.delete(handler);
  };
}

/**
 * Runs every handler of the message's type in the order they were added. A handler
 * that throws is reported and the others still run, so one faulty view cannot
 * starve the rest of a reply.
 */
export function receive(message: PluginMessage): void {
  if (message === null || typeof message !== 'object') return;
  const set = handlers.get(message.type);
  if (set === undefined) return;
  for (const handler of [...set]) {
    try {
      handler(message);
    } catch (error) {
      console.error(`Plug-in message handler for "${message.type}" failed:`, error);
    }
  }
}

if (isPlugin) {
  const win = ipcWindow();
  if (win !== undefined) win.__ltPlugin = { receive };
}
