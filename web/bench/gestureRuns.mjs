// The drag-timing scripts' common run: the built page served, opened afresh for each
// of the runs (slowed down as asked, with the reference case measured first), and the
// figures of every case printed as a table at the end.
import { serveDist } from '../e2e/server.mjs';
import { withPage } from '../e2e/shellPage.mjs';
import { measureLongTasks, measureReference, referenceCase, RunFigures, slowDown } from './longTasks.mjs';

/**
 * Runs `body(page, measure, info)` in a fresh page `options.runs` times (options from
 * `measureOptions`; `pageOptions` go to `withPage`, which also hands over `info`).
 * `measure(name, gesture)` measures the long tasks while `gesture()` runs and files
 * them under `name`.
 */
export async function runGestures(options, pageOptions, body) {
  const figures = new RunFigures();
  const server = await serveDist();
  try {
    for (let run = 0; run < options.runs; run++) {
      await withPage(server, pageOptions, async (page, info) => {
        await slowDown(page, options.slow);
        figures.add(referenceCase, await measureReference(page, options));
        const measure = async (name, gesture) => figures.add(name, await measureLongTasks(page, name, gesture, options));
        await body(page, measure, info);
      });
    }
  } finally {
    await server.close();
  }
  figures.print(options.runs, options.slow);
}
