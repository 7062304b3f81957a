// A test file's folders: test-results/<name>/ for its screenshots (made before its
// tests run) and a scratch folder of its own (removed when they end).
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before } from 'node:test';

export function testFolders(name) {
  const shots = new URL(`../test-results/${name}/`, import.meta.url).pathname;
  const scratch = mkdtempSync(join(tmpdir(), `lumentide-${name}-e2e-`));
  before(() => mkdirSync(shots, { recursive: true }));
  after(() => rmSync(scratch, { recursive: true, force: true }));
  return { shots, scratch };
}
