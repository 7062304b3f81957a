// The command and event names of the desktop application's script interface.

export const desktopCommands = {
  saveDialog: 'dialog_save',
  folderDialog: 'dialog_folder',
  ask: 'dialog_ask',
  readFile: 'fs_read',
  writeFile: 'fs_write',
  makeFolder: 'fs_mkdir',
  listFolder: 'fs_list',
  exists: 'fs_exists',
  rename: 'fs_rename',
  removeFile: 'fs_remove',
  documentsFolder: 'documents_dir',
  reveal: 'reveal',
  setZoom: 'window_zoom',
  setBackground: 'window_background',
  showWindow: 'window_show',
  log: 'log',
  midiInputs: 'midi_inputs',
  midiListen: 'midi_listen',
  midiStop: 'midi_stop',
} as const;

export const desktopEvents = {
  focus: 'focus',
  midi: 'midi',
} as const;
