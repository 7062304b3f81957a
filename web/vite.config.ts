import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';
import { svelte } from '@sveltejs/vite-plugin-svelte';

const lib = fileURLToPath(new URL('./src/lib', import.meta.url));

// The plug-in's asset embedder takes only these characters in a path component,
// and its protocol handler serves types by extension, so modules must end in ".js".
const safeName = /^[A-Za-z0-9._-]+$/;

function checkOutputNames(): Plugin {
  return {
    name: 'lumentide-check-output-names',
    apply: 'build',
    generateBundle(_options, bundle) {
      for (const fileName of Object.keys(bundle)) {
        const bad = fileName.split('/').find((part) => !safeName.test(part));
        if (bad !== undefined) this.error(`output file name "${fileName}" has characters the plug-in cannot embed`);
        if (fileName.endsWith('.mjs')) this.error(`output file "${fileName}" must use the .js extension`);
      }
    },
  };
}

// Modules grouped by role: the start page preloads the framework runtime and the
// utility, audio and table modules; the application module is loaded by boot.
const chunkGroups = [
  { name: 'svelte', test: /node_modules[\\/]svelte[\\/]/ },
  { name: 'util', test: /src[\\/]lib[\\/](bridge|platform)[\\/]/ },
  { name: 'audio', test: /src[\\/]lib[\\/](lumencore|audio)[\\/]|wasm[\\/]lumencore\.js/ },
  { name: 'table', test: /src[\\/]lib[\\/](table|theme|session)[\\/]/ },
  { name: 'midi', test: /src[\\/]lib[\\/]midi[\\/]/ },
];

export default defineConfig({
  plugins: [svelte(), checkOutputNames()],
  resolve: {
    alias: { $lib: lib },
    // Tests run the client build of the framework so that runes behave as in the page.
    conditions: process.env.VITEST ? ['browser'] : undefined,
  },
  // Workers are bundled on their own; their files obey the same naming rules.
  worker: {
    format: 'es',
    plugins: () => [checkOutputNames()],
    rolldownOptions: { output: { entryFileNames: 'assets/[name]-[hash].js', chunkFileNames: 'assets/[name]-[hash].js' } },
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    modulePreload: { polyfill: false },
    rolldownOptions: {
      output: {
        entryFileNames: 'assets/boot-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        // The boot module's stylesheet is the base stylesheet (theme variables, controls);
        // the library's WebAssembly module keeps the stem the loader's callers know.
        assetFileNames: (asset) =>
          asset.names.some((name) => name === 'index.css' || name === 'boot.css')
            ? 'assets/base-[hash][extname]'
            : asset.names.includes('lumencore.wasm')
              ? 'assets/lumencore_bg-[hash][extname]'
              : 'assets/[name]-[hash][extname]',
        codeSplitting: { groups: chunkGroups },
      },
    },
  },
  test: {
    include: ['test/**/*.test.ts'],
    environment: 'node',
    benchmark: { include: ['bench/**/*.bench.ts'] },
  },
});
