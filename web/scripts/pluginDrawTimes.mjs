// Main-thread time per pointer move of a pencil stroke inside the plug-in: the
// built page in plug-in mode holding a 64-frame table of 2048 samples from
// "init", a 60-move stroke drawn into one frame and then into all 64 frames
// (each move sends the drawn frames to the plug-in). The figure is the thread
// time of the page's main-thread tasks during the stroke (from a light trace,
// so the machine's other load does not stretch it) over the moves. Run after
// `npm run build`:
//   node scripts/pluginDrawTimes.mjs [--runs N]
import { sweep } from '../bench/inputLatency.mjs';
import { mainThreadTime, traceEvents } from '../bench/longTasks.mjs';
import { editorPoint } from '../e2e/frameEditorPage.mjs';
import { serveDist } from '../e2e/server.mjs';
import { pluginTable } from '../e2e/sessionPage.mjs';
import { reply, until, withPage } from '../e2e/shellPage.mjs';

const runsAt = process.argv.indexOf('--runs');
const runs = runsAt > 0 ? Math.max(1, Number(process.argv[runsAt + 1]) || 1) : 3;
const moves = 60;

const framePosts = (page) => page.evaluate(() => window.__posted.filter((t) => t.startsWith('{"type":"frame"')).length);

/** A pencil stroke across the frame editor, swaying up and down; answers ms per move and the frames sent. */
async function stroke(page) {
  const from = await editorPoint(page, 0.05, 0.5);
  const to = await editorPoint(page, 0.95, -0.5);
  const before = await framePosts(page);
  const events = await traceEvents(
    page,
    async () => {
      await sweep(page, from, to, moves, 40);
      await page.evaluate(() => new Promise((r) => setTimeout(r, 300)));
    },
    false,
  );
  return { ms: mainThreadTime(events) / moves, sent: (await framePosts(page)) - before };
}

const figures = { one: [], all: [] };
const server = await serveDist();
try {
  for (let run = 0; run < runs; run++) {
    await withPage(server, { plugin: true }, async (page) => {
      const table = pluginTable({ count: 64, size: 2048 });
      await page.evaluate(reply({ type: 'init', name: 'Pads', position: [0, 0, 0], table }));
      await until(async () => (await page.getByTestId('frame-count').innerText()) === '64 frames', 'the plug-in table', 30000);
      await page.getByRole('radio', { name: 'Pencil' }).click();
      figures.one.push(await stroke(page));
      await page.keyboard.press('Control+a');
      figures.all.push(await stroke(page));
    });
  }
} finally {
  await server.close();
}

const range = (list) => {
  const ms = list.map((f) => f.ms);
  return `${Math.min(...ms).toFixed(2)}–${Math.max(...ms).toFixed(2)} ms (frames sent per stroke: ${list.map((f) => f.sent).join(', ')})`;
};
console.log(`main-thread time per move of a ${moves}-move pencil stroke in plug-in mode, ${runs} runs:`);
console.log(`  one frame of 64 × 2048:  ${range(figures.one)}`);
console.log(`  all 64 frames selected:  ${range(figures.all)}`);
