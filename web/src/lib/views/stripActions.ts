// What the frame strip asks of the page around it: showing a message and opening the
// frame menu. The shell installs its own; until then messages go to the console.
import type { ModifierKeys } from '$lib/table';

export const stripActions = {
  notify: (text: string): void => console.warn(text),
  frameMenu: (_event: MouseEvent & ModifierKeys, _index: number): void => {},
  /** True just after the window regains focus: outside presses then close nothing. */
  justRefocused: (): boolean => false,
};
