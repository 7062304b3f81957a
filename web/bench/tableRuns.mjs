// The table-size scripts' command line and figures: `--runs N` (3) and
// `--sizes 256x2048,1024x4096` (frames x samples per frame), and each case's
// figures of every run, in the order the cases were first measured.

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

/** Figures filed by case name, one entry per run. */
export class CaseFigures extends Map {
  add(name, figures) {
    if (!this.has(name)) this.set(name, []);
    this.get(name).push(figures);
  }
}
