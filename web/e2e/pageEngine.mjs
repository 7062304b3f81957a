// The page's audio engine from a browser test: found among the modules the start
// page preloads (the same instance the page uses).

/** Runs `fn(audioEngine, arg)` in the page with the page's audio engine (from the modules it preloads). */
export async function withEngine(page, fn, arg) {
  // Through a handle: the page's own security policy allows no code made from text.
  const engine = await page.evaluateHandle(async () => {
    for (const link of document.querySelectorAll('link[rel="modulepreload"]')) {
      const engine = Object.values(await import(link.href)).find(
        (v) => v !== null && typeof v === 'object' && typeof v.startPreview === 'function' && typeof v.holdPreview === 'function',
      );
      if (engine !== undefined) return engine;
    }
    throw new Error('the page preloads no audio engine');
  });
  try {
    return await engine.evaluate(fn, arg);
  } finally {
    await engine.dispose();
  }
}
