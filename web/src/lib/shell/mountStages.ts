// The shell mounts in three tasks: its frame and bars first, the centre's table and
// editor panels (the views with their canvases) in the task after, the side panel's
// content (the Inspector) in the task after that. At a cold start, when every
// function runs for the first time, each task then stays short.

let shellDone: () => void = () => {};

/** Resolves once the centre's and the side panel's content is mounted and their first effects have run. */
export const shellMounted = new Promise<void>((resolve) => (shellDone = resolve));

/** Called by the shell when its last part is in place. */
export function markShellMounted(): void {
  shellDone();
}

interface TaskScheduler {
  postTask(run: () => void, options: { priority: 'user-blocking'; signal: AbortSignal }): Promise<void>;
}

/**
 * Runs `run` in a task of its own, as soon as possible: ahead of other waiting work
 * where the browser can order tasks (so the page is not drawn half-mounted in
 * between), else after a zero-delay timeout. Answers a function that calls it off.
 */
export function nextUrgentTask(run: () => void): () => void {
  const scheduler = (globalThis as { scheduler?: TaskScheduler }).scheduler;
  if (scheduler !== undefined && typeof scheduler.postTask === 'function') {
    const controller = new AbortController();
    scheduler.postTask(run, { priority: 'user-blocking', signal: controller.signal }).catch(() => {});
    return () => controller.abort();
  }
  const timer = setTimeout(run, 0);
  return () => clearTimeout(timer);
}
