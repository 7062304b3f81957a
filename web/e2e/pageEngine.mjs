// The page's audio engine from a browser test: found among the modules the start
// page preloads (the same instance the page uses).

/** Runs `fn(audioEngine, arg)` in the page with the page's audio engine (from the modules it preloads). */
export function withEngine(page, fn, arg) {
  return page.evaluate(
    async ({ source, arg }) => {
      for (const link of document.querySelectorAll('link[rel="modulepreload"]')) {
        const engine = Object.values(await import(link.href)).find(
          (v) => v !== null && typeof v === 'object' && typeof v.startPreview === 'function' && typeof v.holdPreview === 'function',
        );
        if (engine !== undefined) return new Function('engine', 'arg', `return (${source})(engine, arg);`)(engine, arg);
      }
      throw new Error('the page preloads no audio engine');
    },
    { source: fn.toString(), arg },
  );
}
