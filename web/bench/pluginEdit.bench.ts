// The page's work per table edit inside the plug-in: the audio engine bringing
// the plug-in's table up to date through the audio bridge, as during a pencil
// stroke (each move replaces the drawn frames with new ones). Measured from
// `setTable` to the "frame" messages posted (their text encoded and handed to
// the web view's channel, here a stand-in that drops them), for one frame and
// for sixteen frames of a 64-frame table, and for one frame of a 1024-frame
// table, all of 2048 samples.
import { bench, describe } from 'vitest';
import { loadPluginPage } from '../test/session/pluginWindow';
import { richTable } from '../test/audio/fixtures';

const page = await loadPluginPage();
const lumencore = await import('$lib/lumencore');
await lumencore.init();
const { AudioEngine } = await import('$lib/audio/audioEngine.svelte');
// The plug-in's channel: what is posted is counted, not kept.
let posts = 0;
(window as unknown as { ipc: unknown }).ipc = { postMessage: () => void posts++ };

/** A plug-in-mode engine with the page's audio bridge, holding `frames` and ready for edits. */
async function pluginEngine(frames: Float32Array[]) {
  let current = frames;
  const engine = new AudioEngine({
    isPlugin: true,
    createBridge: () => page.session.createAudioBridge({ pageFrames: () => current }),
    log: () => {},
  });
  await engine.ensure();
  page.bridge.openReadyGate();
  engine.setTable(frames);
  await engine.settled();
  const sources = richTable(16, 2048, 7);
  let at = 0;
  /** Redraws `count` frames from `first` (new frame objects, as a stroke makes them). */
  return (first: number, count: number) => {
    const next = current.slice();
    for (let k = 0; k < count; k++) next[first + k] = sources[(at + k) % sources.length].slice();
    at++;
    current = next;
    engine.setTable(next);
  };
}

const small = await pluginEngine(richTable(64, 2048, 1));
const large = await pluginEngine(Array.from({ length: 1024 }, (_, i) => richTable(1, 2048, 100 + (i % 64))[0].slice()));

describe('plug-in mode: one edit reaching the plug-in', () => {
  bench('one frame of 64 × 2048', () => small(17, 1), { time: 2000, warmupTime: 300 });
  bench('sixteen frames of 64 × 2048', () => small(8, 16), { time: 2000, warmupTime: 300 });
  bench('one frame of 1024 × 2048', () => large(500, 1), { time: 2000, warmupTime: 300 });
});

if (posts === 0) throw new Error('nothing reached the plug-in');
