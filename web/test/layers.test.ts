// The page's lib/ areas import one way: each area only from areas of lower
// layers (never sideways within its layer, never upwards, never components),
// so that no areas import each other in a circle. Components may import any area.
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { areaCircles, areaGraph, layeringProblems, readLibFiles, type Layer, type SourceFile } from './support/importGraph';

/**
 * The layers of src/lib, from the bottom up. A new area needs a place here;
 * for an area to import another, the other must sit in a lower layer.
 */
const layers: readonly Layer[] = [
  // No page state: the WebAssembly library, the links to the plug-in and the
  // desktop app, texts.
  { name: 'foundation', areas: ['bridge', 'lumencore', 'platform', 'text'] },
  { name: 'preferences', areas: ['theme'] },
  // The table model and the synth settings.
  { name: 'models', areas: ['table', 'synth'] },
  // Toasts, busy work, menus, popovers and dialog placement, canvas redraw holds.
  { name: 'interface services', areas: ['ui'] },
  { name: 'engines and readers', areas: ['audio', 'audition', 'canvas', 'import', 'spans'] },
  { name: 'drawing, devices and connections', areas: ['devices', 'midi', 'session', 'views', 'work'] },
  { name: 'tools', areas: ['build', 'library', 'sample'] },
  { name: 'panels and dialogs', areas: ['editor', 'export', 'image', 'inspector'] },
  { name: 'tools on tools', areas: ['harmonics', 'morph'] },
  // The page's frame: its state, commands, effects and the wiring of the areas.
  { name: 'shell', areas: ['shell'] },
];

const libDir = fileURLToPath(new URL('../src/lib', import.meta.url));

describe('the import rule', () => {
  const fixtureLayers: readonly Layer[] = [
    { name: 'low', areas: ['base', 'text'] },
    { name: 'mid', areas: ['model'] },
    { name: 'top', areas: ['shell'] },
  ];
  const file = (path: string, text = '') => ({ path, text });
  const lower: SourceFile[] = [file('base/a.ts'), file('text/t.ts'), file('model/m.ts', "import { a } from '$lib/base/a';")];

  it.each<[string, SourceFile[], string[]]>([
    ['imports downwards', [file('shell/s.ts', "import { m } from '$lib/model/m';\nimport '../base/a';")], []],
    ['an area importing itself', [file('shell/s.ts', "import { x } from './x';"), file('shell/x.ts')], []],
    [
      'packages and files outside lib',
      [file('shell/s.ts', "import { mount } from 'svelte';\nimport u from '../../worklet/w.ts?worker&url';")],
      [],
    ],
    [
      'an upward import',
      [file('base/b.ts', "import { m } from '$lib/model/m';")],
      [
        'lib/base/b.ts imports $lib/model/m: base (layer "low") may only import lower layers, and model is in layer "mid"',
        'these areas import each other in a circle: base, model',
      ],
    ],
    [
      'a sideways import',
      [file('text/u.ts', "import type { A } from '../base/a';")],
      ['lib/text/u.ts imports ../base/a: text (layer "low") may only import lower layers, and base is in layer "low"'],
    ],
    [
      'a dynamic upward import',
      [file('model/n.ts', "const s = await import('$lib/shell/s');")],
      ['lib/model/n.ts imports $lib/shell/s: model (layer "mid") may only import lower layers, and shell is in layer "top"'],
    ],
    [
      'an upward re-export',
      [file('text/v.ts', "export { m } from '../model/m';")],
      ['lib/text/v.ts imports ../model/m: text (layer "low") may only import lower layers, and model is in layer "mid"'],
    ],
    ['an import in a comment', [file('text/w.ts', "// import { m } from '$lib/model/m';")], []],
    [
      'a component',
      [file('model/c.ts', "import C from '../../components/C.svelte';")],
      ['lib/model/c.ts imports ../../components/C.svelte: lib/ never imports components'],
    ],
    ['an area without a layer', [file('extra/e.ts', "import { a } from '$lib/base/a';")], ['lib/extra has no layer: add it to the layers']],
    [
      'a module of lib/ in a Svelte file',
      [file('base/B.svelte', '<script lang="ts">\n  import { m } from \'$lib/model/m\';\n</script>\n<p>{m}</p>')],
      [
        'lib/base/B.svelte imports $lib/model/m: base (layer "low") may only import lower layers, and model is in layer "mid"',
        'these areas import each other in a circle: base, model',
      ],
    ],
  ])('%s', (_case, files, problems) => {
    expect(layeringProblems([...lower, ...files], fixtureLayers)).toEqual(problems);
  });

  it('finds every circle', () => {
    const graph = new Map([
      ['a', ['b']],
      ['b', ['c']],
      ['c', ['a', 'd']],
      ['d', []],
      ['e', ['f']],
      ['f', ['e']],
    ]);
    expect(areaCircles(graph)).toEqual([
      ['a', 'b', 'c'],
      ['e', 'f'],
    ]);
  });
});

describe('src/lib', () => {
  const files = readLibFiles(libDir);

  it('has its modules read', () => {
    expect(files.length).toBeGreaterThan(100);
    expect(areaGraph(files).get('shell')).toContain('ui');
  });

  it('imports only downwards, with no circle', () => {
    expect(layeringProblems(files, layers)).toEqual([]);
  });
});
