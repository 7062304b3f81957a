// Screenshots of the layout test's screens, written into web/screenshots/layout/
// (git-ignored): the main screen, its tools and tabs, and each dialog, menu and
// popover, at 1180 × 760, 1280 × 720, 1920 × 1080 and 600 × 900, stand-alone and
// in plug-in mode, with the desktop's classic scrollbars. Each file is named
// mode-size-state.png; the layout checks' findings, if any, are printed.
// Run after `npm run build`:
//   node scripts/layout-screenshots.mjs [state,state…]
import { mkdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { layoutFaults } from '../e2e/layoutCheck.mjs';
import { layoutStates, sizeName, storeRoutes, visitStates } from '../e2e/layoutStates.mjs';
import { serveDist } from '../e2e/server.mjs';
import { withPage } from '../e2e/shellPage.mjs';

const outDir = fileURLToPath(new URL('../screenshots/layout/', import.meta.url));
const only = process.argv[2]?.split(',');
const states = only ? layoutStates.filter((s) => only.includes(s.name)) : layoutStates;

await mkdir(outDir, { recursive: true });
const server = await serveDist();
try {
  for (const plugin of [false, true]) {
    await withPage(server, { plugin, init: storeRoutes }, async (page) => {
      await visitStates(
        page,
        plugin,
        async (state, size) => {
          const file = `${outDir}${plugin ? 'plugin' : 'standalone'}-${sizeName(size)}-${state.name}.png`;
          await page.screenshot({ path: file });
          const faults = await page.evaluate(layoutFaults, state.check ?? {});
          console.log(file);
          for (const fault of faults) console.log(`  ${fault}`);
        },
        { states },
      );
    });
  }
} finally {
  await server.close();
}
