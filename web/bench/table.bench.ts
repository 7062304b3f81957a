// Table model costs: a one-frame undoable edit on a large table (no frame is copied,
// so a step costs the new frame plus the new frame list), and a spectral lattice fill.
import { bench, describe } from 'vitest';
import { init } from '$lib/lumencore';
import { fillGrid } from '$lib/table/fills';
import { TableModel } from '$lib/table/tableModel.svelte';

await init();

function frames(count: number, size: number): Float32Array[] {
  return Array.from({ length: count }, (_, f) =>
    Float32Array.from({ length: size }, (_, i) => Math.sin((2 * Math.PI * (1 + (f % 7)) * i) / size) * (1 - f / (2 * count))),
  );
}

const big = new TableModel();
big.load('Large', frames(1024, 4096));
let edit = 0;

describe('table model', () => {
  bench('one-frame apply on a 1024 × 4096 table', () => {
    const next = big.frames.slice();
    const at = edit++ % 1024;
    next[at] = new Float32Array(4096).fill(at / 1024);
    big.apply(next);
  });
});

const lattice = frames(32 * 32, 2048);
const corners = new Array<boolean>(32 * 32).fill(false);
for (const k of [0, 31, 31 * 32, 32 * 32 - 1]) corners[k] = true;

describe('grid fills', () => {
  bench('32 × 32 spectral lattice fill at 2048', () => {
    fillGrid(lattice, corners, 32, true);
  });
});
