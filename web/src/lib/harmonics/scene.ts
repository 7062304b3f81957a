// Drawing the harmonics bars in level or phase mode.
import { cssRgba, cssVar } from '$lib/canvas';
import { labelledHarmonics, levelShare, phaseBar } from './bars';
import type { HarmonicsMode } from './mode.svelte';

export interface BarsScene {
  width: number;
  height: number;
  bars: number;
  mode: HarmonicsMode;
  magnitudes: ArrayLike<number>;
  phases: ArrayLike<number>;
  /** The level that fills a bar. */
  scale: number;
  labels: boolean;
}

export function drawHarmonics(ctx: CanvasRenderingContext2D, s: BarsScene): void {
  const { width, height, bars } = s;
  if (width <= 0 || height <= 0 || bars <= 0) return;
  const slot = width / bars;
  const barWidth = Math.max(1, slot - 2);
  ctx.fillStyle = cssVar('--line');
  for (let k = 1; k <= bars; k++) ctx.fillRect((k - 1) * slot + 1, 0, barWidth, height);
  for (let k = 1; k <= bars; k++) {
    const share = levelShare(s.magnitudes[k] ?? 0, s.scale);
    const x = (k - 1) * slot + 1;
    if (s.mode === 'level') {
      const h = share * (height - 2);
      ctx.fillStyle = cssRgba('--accent-rgb', 0.35 + 0.65 * share);
      ctx.fillRect(x, height - h, barWidth, h);
    } else {
      const { top, bottom } = phaseBar(s.phases[k] ?? 0, height);
      ctx.fillStyle = cssRgba('--accent-rgb', 0.2 + 0.8 * share);
      ctx.fillRect(x, top, barWidth, bottom - top);
    }
  }
  if (s.mode === 'phase') {
    ctx.fillStyle = cssVar('--line-strong');
    ctx.fillRect(0, Math.round(height / 2) - 0.5, width, 1);
  }
  if (s.labels) {
    ctx.font = `10px ${cssVar('--mono') || 'monospace'}`;
    ctx.fillStyle = cssVar('--text-faint');
    ctx.textAlign = 'center';
    ctx.textBaseline = 'top';
    for (const k of labelledHarmonics(bars)) ctx.fillText(String(k), (k - 0.5) * slot, 2);
  }
}
