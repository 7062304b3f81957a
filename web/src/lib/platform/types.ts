// The services of the stand-alone desktop application that hosts the page
// outside the plug-in: dialogs, files, the window, its log and MIDI. The page
// reaches them only through `platform` (index.ts); a plain browser gets the
// browser's own behaviour where there is one.

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface SaveDialogOptions {
  /** File name or path the dialog starts with. */
  defaultPath: string;
  filters: FileFilter[];
}

export interface FolderDialogOptions {
  title: string;
}

export interface QuestionOptions {
  title: string;
  kind: 'info' | 'warning' | 'error';
  okLabel: string;
  cancelLabel: string;
}

export interface FolderEntry {
  name: string;
  isFolder: boolean;
}

export type LogLevel = 'info' | 'warn' | 'error';

export type Unsubscribe = () => void;

export interface Platform {
  /** "desktop" inside the stand-alone application, else "browser". */
  readonly kind: 'desktop' | 'browser';

  // Dialogs
  /** The chosen path, or null when cancelled. */
  saveDialog(options: SaveDialogOptions): Promise<string | null>;
  /** The chosen folder, or null when cancelled. */
  folderDialog(options: FolderDialogOptions): Promise<string | null>;
  /** True when the user agrees. */
  ask(message: string, options: QuestionOptions): Promise<boolean>;

  // Files
  readFile(path: string): Promise<Uint8Array>;
  writeFile(path: string, bytes: Uint8Array): Promise<void>;
  /** Creates the folder and any missing parents. */
  makeFolder(path: string): Promise<void>;
  listFolder(path: string): Promise<FolderEntry[]>;
  exists(path: string): Promise<boolean>;
  rename(from: string, to: string): Promise<void>;
  /** Deletes the file; a folder is refused. */
  removeFile(path: string): Promise<void>;
  documentsFolder(): Promise<string>;
  /** Shows the item in the system's file manager. */
  reveal(path: string): Promise<void>;

  // Window
  setZoom(scale: number): Promise<void>;
  setBackground(colour: string): Promise<void>;
  showWindow(): Promise<void>;
  /** Calls the handler whenever the window gains (true) or loses (false) the focus. */
  onFocusChange(handler: (focused: boolean) => void): Unsubscribe;

  // Log
  log(level: LogLevel, text: string): void;

  // MIDI
  midiInputs(): Promise<string[]>;
  /** Listens to the named inputs (an empty list: every input); answers the names listened to. */
  midiListen(names: string[]): Promise<string[]>;
  midiStop(): Promise<void>;
  /** Calls the handler with each MIDI message as bytes [status, data1, data2]. */
  onMidi(handler: (bytes: number[]) => void): Promise<Unsubscribe>;
}

/**
 * The script interface the desktop application puts on the window as
 * `__LUMENTIDE_DESKTOP__`: named commands and named events.
 */
export interface DesktopApi {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<Unsubscribe>;
}
