// The imports between the page's lib/ areas (each folder of src/lib is one
// area) and the layering rule they must keep: an area imports only areas of
// lower layers, never src/components, and no areas import each other in a circle.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, posix, relative, sep } from 'node:path';
import ts from 'typescript';

/** One module of src/lib: its path relative to src/lib and its text. */
export interface SourceFile {
  path: string;
  text: string;
}

/** An import that leaves its area. `to` is an area, or `components`. */
export interface AreaImport {
  from: string;
  to: string;
  file: string;
  specifier: string;
}

/** Where components live, seen from src/lib. */
const componentsArea = 'components';

const scriptBlock = /<script\b[^>]*>([\s\S]*?)<\/script>/g;

/** Every module a file names: imports (type-only too), re-exports and dynamic imports. */
export function moduleSpecifiers(file: SourceFile): string[] {
  const code = file.path.endsWith('.svelte') ? [...file.text.matchAll(scriptBlock)].map((m) => m[1]).join('\n') : file.text;
  return ts.preProcessFile(code, true, true).importedFiles.map((f) => f.fileName);
}

/** The area a specifier of `file` points into; null for packages, the worklet and other places outside. */
function targetArea(file: SourceFile, specifier: string): string | null {
  const bare = specifier.replace(/\?.*$/, '');
  let target: string;
  if (bare === '$lib' || bare.startsWith('$lib/')) target = bare.slice('$lib/'.length);
  else if (bare.startsWith('.')) target = posix.relative('/lib', posix.resolve('/lib', posix.dirname(file.path), bare));
  else return null;
  const parts = target.split('/');
  if (parts[0] === '..') return parts[1] === componentsArea ? componentsArea : null;
  return parts[0] === '' ? null : parts[0];
}

function areaOf(path: string): string {
  return path.split('/')[0];
}

/** The imports that cross from one area into another (or into src/components). */
export function areaImports(files: readonly SourceFile[]): AreaImport[] {
  const found: AreaImport[] = [];
  for (const file of files) {
    const from = areaOf(file.path);
    for (const specifier of moduleSpecifiers(file)) {
      const to = targetArea(file, specifier);
      if (to !== null && to !== from) found.push({ from, to, file: file.path, specifier });
    }
  }
  return found;
}

/** Which areas each area imports, sorted: the picture of the folders. */
export function areaGraph(files: readonly SourceFile[]): Map<string, string[]> {
  const graph = new Map<string, Set<string>>();
  for (const file of files) graph.set(areaOf(file.path), new Set());
  for (const i of areaImports(files)) if (i.to !== componentsArea) graph.get(i.from)!.add(i.to);
  return new Map([...graph].sort(([a], [b]) => a.localeCompare(b)).map(([a, to]) => [a, [...to].sort()]));
}

/** Circles of areas that import each other (strongly connected parts of more than one area). */
export function areaCircles(graph: ReadonlyMap<string, readonly string[]>): string[][] {
  // Tarjan's algorithm.
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const circles: string[][] = [];
  const visit = (area: string) => {
    index.set(area, index.size);
    low.set(area, index.get(area)!);
    stack.push(area);
    onStack.add(area);
    for (const next of graph.get(area) ?? []) {
      if (!index.has(next)) {
        visit(next);
        low.set(area, Math.min(low.get(area)!, low.get(next)!));
      } else if (onStack.has(next)) {
        low.set(area, Math.min(low.get(area)!, index.get(next)!));
      }
    }
    if (low.get(area) === index.get(area)) {
      const circle: string[] = [];
      let member: string;
      do {
        member = stack.pop()!;
        onStack.delete(member);
        circle.push(member);
      } while (member !== area);
      if (circle.length > 1) circles.push(circle.sort());
    }
  };
  for (const area of graph.keys()) if (!index.has(area)) visit(area);
  return circles;
}

/** A layer: its name and its areas. Layers are listed from the bottom up. */
export interface Layer {
  name: string;
  areas: readonly string[];
}

/** What breaks the rule, one line each; empty when the areas keep it. */
export function layeringProblems(files: readonly SourceFile[], layers: readonly Layer[]): string[] {
  const rank = new Map<string, number>();
  layers.forEach((layer, i) => layer.areas.forEach((area) => rank.set(area, i)));
  const graph = areaGraph(files);
  const problems: string[] = [];
  for (const area of graph.keys()) {
    if (!rank.has(area)) problems.push(`lib/${area} has no layer: add it to the layers`);
  }
  for (const i of areaImports(files)) {
    if (i.to === componentsArea) {
      problems.push(`lib/${i.file} imports ${i.specifier}: lib/ never imports components`);
      continue;
    }
    const from = rank.get(i.from);
    const to = rank.get(i.to);
    if (from === undefined || to === undefined || to < from) continue;
    problems.push(
      `lib/${i.file} imports ${i.specifier}: ${i.from} (layer "${layers[from].name}") may only import lower layers, ` +
        `and ${i.to} is in layer "${layers[to].name}"`,
    );
  }
  for (const circle of areaCircles(graph)) problems.push(`these areas import each other in a circle: ${circle.join(', ')}`);
  return problems;
}

/** The modules of a src/lib folder, paths relative to it. */
export function readLibFiles(libDir: string): SourceFile[] {
  const files: SourceFile[] = [];
  const walk = (dir: string) => {
    for (const name of readdirSync(dir).sort()) {
      const path = join(dir, name);
      if (statSync(path).isDirectory()) walk(path);
      else if (/\.(ts|js|svelte)$/.test(name))
        files.push({ path: relative(libDir, path).split(sep).join('/'), text: readFileSync(path, 'utf8') });
    }
  };
  walk(libDir);
  return files;
}
