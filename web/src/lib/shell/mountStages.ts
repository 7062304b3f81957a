// The shell mounts in two tasks: its frame, bars and side panels first, the centre's
// table and editor panels (the views with their canvases) in the task after. At a cold
// start, when every function runs for the first time, each task then stays short.

let centreMounted: () => void = () => {};

/** Resolves once the centre's panels are mounted and their first effects have run. */
export const shellMounted = new Promise<void>((resolve) => (centreMounted = resolve));

/** Called by the shell when the centre is in place. */
export function markShellMounted(): void {
  centreMounted();
}
