// The table-size scripts' command line, run and figures: `--runs N` (3) and
// `--sizes 256x2048,1024x4096` (frames x samples per frame), a fresh page with
// a table of each size for each run, and each case's figures of every run, in
// the order the cases were first measured.
import { serveDist } from '../e2e/server.mjs';
import { loadTable, withPage } from '../e2e/shellPage.mjs';

/** The value after `name` on the command line, or `fallback`. */
export function scriptOption(name, fallback, argv = process.argv) {
  return argv.includes(name) ? argv[argv.indexOf(name) + 1] : fallback;
}

/** Runs (`--runs`, at least 1) and table sizes (`--sizes`, [frames, samples per frame] pairs). */
export function tableRunOptions(argv = process.argv) {
  return {
    runs: Math.max(1, Number(scriptOption('--runs', 3, argv)) || 1),
    sizes: scriptOption('--sizes', '256x2048,1024x4096', argv)
      .split(',')
      .map((s) => s.split('x').map(Number)),
  };
}

/**
 * For each run and each size, `body(page, shape, run)` in a fresh page (`pageOptions`
 * go to `withPage`) holding a table of that size named "Big"; `shape` reads "256 x 2048".
 */
export async function eachTableRun({ runs, sizes }, pageOptions, body) {
  const server = await serveDist();
  try {
    for (let run = 0; run < runs; run++) {
      for (const [count, size] of sizes) {
        await withPage(server, pageOptions, async (page) => {
          await loadTable(page, { name: 'Big', count, size });
          await body(page, `${count} x ${size}`, run);
        });
      }
    }
  } finally {
    await server.close();
  }
}

/** Figures filed by case name, one entry per run. */
export class CaseFigures extends Map {
  add(name, figures) {
    if (!this.has(name)) this.set(name, []);
    this.get(name).push(figures);
  }
}
