// A page that shows one view of a generated table, for the views' Chromium benchmarks
// and previews: /bench/views/index.html?view=row|grid|grid3d|cube|strip.
import '../../src/styles/base.css';
import { mount, unmount } from 'svelte';
import { init } from '$lib/lumencore';
import { tableStore } from '$lib/table';
import { fitCanvas } from '$lib/canvas';
import { tablePeak } from '$lib/views/peaks';
import { buildScene3d } from '$lib/views/scene3d';
import { paintScene3d } from '$lib/views/paint3d';
import { palette3d } from '$lib/views/palettes';
import { defaultAngle } from '$lib/views/angles';
import { morphFrames, shapeKeys } from './tables';
import Harness from './Harness.svelte';
import FrameStrip from '../../src/components/views/FrameStrip.svelte';

const params = new URLSearchParams(location.search);
const view = params.get('view') ?? 'row';

function loadFor(kind: string): void {
  if (kind === 'cube') tableStore.load('Cube', morphFrames(512), undefined, 8, 8);
  else if (kind === 'grid' || kind === 'grid3d') tableStore.load('Grid', morphFrames(64), shapeKeys(64), 8);
  else if (kind === 'strip') tableStore.load('Long', morphFrames(1024), shapeKeys(1024));
  else tableStore.load('Row', morphFrames(64), shapeKeys(64));
}

/** Times `runs` full redraws of a 3-D scene on a fresh 1180 × 760 canvas: build + paint, and the same with the raster flushed. */
function bench3d(kind: string, runs: number, thin = 0.5) {
  loadFor(kind);
  const canvas = document.createElement('canvas');
  canvas.style.cssText = 'position:fixed;left:0;top:0;width:1180px;height:760px';
  document.body.append(canvas);
  const frames = tableStore.frames;
  const peak = tablePeak(frames);
  const palette = palette3d();
  const cols = kind === 'row' ? frames.length : tableStore.cols;
  const layers = kind === 'cube' ? tableStore.layers : 1;
  const draw = (i: number) => {
    const fit = fitCanvas(canvas)!;
    const angle = { yaw: defaultAngle.yaw + i * 0.003, pitch: defaultAngle.pitch };
    const scene = buildScene3d({
      frames,
      cols,
      layers,
      selected: 3,
      angle,
      width: fit.width,
      height: fit.height,
      levelColors: false,
      palette,
      peak,
    });
    paintScene3d(fit.ctx, scene, null, thin);
    return fit.ctx;
  };
  for (let i = 0; i < 5; i++) draw(i).getImageData(0, 0, 1, 1);
  const script: number[] = [];
  const flushed: number[] = [];
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    const ctx = draw(i);
    const t1 = performance.now();
    ctx.getImageData(0, 0, 1, 1);
    const t2 = performance.now();
    script.push(t1 - t0);
    flushed.push(t2 - t0);
  }
  canvas.remove();
  const median = (v: number[]) => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];
  return { backing: [canvas.width, canvas.height], script: median(script), flushed: median(flushed), worst: Math.max(...flushed) };
}

/** Mounts a frame strip of 1024 frames and times it until the second animation frame after (first paint). */
async function benchStrip() {
  loadFor('strip');
  const host = document.createElement('div');
  host.style.cssText = 'position:fixed;left:0;right:0;top:780px;height:82px';
  document.body.append(host);
  const t0 = performance.now();
  const strip = mount(FrameStrip, { target: host });
  await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  const ms = performance.now() - t0;
  const tiles = host.querySelectorAll('[data-index]').length;
  await unmount(strip);
  host.remove();
  return { ms, tiles };
}

declare global {
  interface Window {
    __views: { bench3d: typeof bench3d; benchStrip: typeof benchStrip; loadFor: typeof loadFor; ready: boolean };
  }
}

await init();
loadFor(view);
window.__views = { bench3d, benchStrip, loadFor, ready: false };
mount(Harness, { target: document.getElementById('app')!, props: { view } });
window.__views.ready = true;
