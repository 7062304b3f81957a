// The page from Vite's dev server, for tests that need a table the page cannot make
// yet on its own (a grid, a volume): the test imports the page's own table module by
// its URL and changes the table through it, as a tool of the page would.
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';

const root = fileURLToPath(new URL('..', import.meta.url));

/** Starts the dev server on a free port; resolves with its origin and a close function. */
export async function serveDev() {
  // No dependency pre-bundling: a bundle made while a test runs would reload the page.
  const server = await createServer({
    root,
    logLevel: 'error',
    server: { port: 0, host: '127.0.0.1', hmr: false },
    optimizeDeps: { noDiscovery: true, include: [] },
  });
  await server.listen();
  return { origin: server.resolvedUrls.local[0].replace(/\/$/, ''), close: () => server.close() };
}

/** Runs `fn(tableStore, arg)` inside the page. */
export function withTable(page, fn, arg) {
  return page.evaluate(
    async ({ source, arg }) => {
      const { tableStore } = await import('/src/lib/table/tableModel.svelte.ts');
      return new Function('tableStore', 'arg', `return (${source})(tableStore, arg);`)(tableStore, arg);
    },
    { source: fn.toString(), arg },
  );
}
