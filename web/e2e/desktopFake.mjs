// A stand-in for the desktop application inside the page (an init script): its
// script interface with the file functions over an in-memory file system and
// dialogs answered from `window.__desk`.
export function installFakeDesktop(seed = {}) {
  const files = new Map(); // path → Uint8Array
  const folders = new Set(['/']);
  const parent = (p) => p.slice(0, Math.max(p.lastIndexOf('/'), 0)) || '/';
  const addFolder = (p) => {
    for (let q = p; q !== '/' && q !== ''; q = parent(q)) folders.add(q);
  };
  for (const [path, bytes] of Object.entries(seed.files ?? {})) {
    files.set(path, Uint8Array.from(bytes));
    addFolder(parent(path));
  }
  for (const path of seed.folders ?? []) addFolder(path);
  const desk = { files, folders, calls: [], folderAnswers: [...(seed.folderAnswers ?? [])], saveAnswers: [...(seed.saveAnswers ?? [])] };
  window.__desk = desk;
  const fail = (message) => {
    throw new Error(message);
  };
  const commands = {
    dialog_folder: () => (desk.folderAnswers.length > 0 ? desk.folderAnswers.shift() : null),
    dialog_save: () => (desk.saveAnswers.length > 0 ? desk.saveAnswers.shift() : null),
    dialog_ask: () => true,
    fs_read: ({ path }) => files.get(path) ?? fail(`No such file: ${path}`),
    fs_write: ({ path, bytes }) => {
      if (!folders.has(parent(path))) fail(`No such folder: ${parent(path)}`);
      files.set(path, Uint8Array.from(bytes));
    },
    fs_mkdir: ({ path }) => addFolder(path),
    fs_list: ({ path }) => {
      if (!folders.has(path)) fail(`No such folder: ${path}`);
      const names = new Map();
      for (const p of files.keys()) if (parent(p) === path) names.set(p.slice(path.length + 1), false);
      for (const p of folders) if (p !== path && parent(p) === path) names.set(p.slice(path.length + 1), true);
      return [...names].map(([name, isFolder]) => ({ name, isFolder }));
    },
    fs_exists: ({ path }) => files.has(path) || folders.has(path),
    fs_rename: ({ from, to }) => {
      files.set(to, files.get(from) ?? fail(`No such file: ${from}`));
      files.delete(from);
    },
    fs_remove: ({ path }) => files.delete(path) || fail(`No such file: ${path}`),
    documents_dir: () => '/docs',
    reveal: () => undefined,
    midi_inputs: () => [],
    midi_listen: () => [],
  };
  window.__LUMENTIDE_DESKTOP__ = {
    async invoke(command, args) {
      desk.calls.push({ command, args });
      const run = commands[command];
      return run === undefined ? undefined : run(args ?? {});
    },
    async listen() {
      return () => {};
    },
  };
}
