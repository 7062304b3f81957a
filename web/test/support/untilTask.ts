// Waiting in unit tests for work the page does between its tasks (a large table
// sent in slices or parts): one task at a time, so that the test sees the state
// right after the task that brought it, with a deadline for a state that never comes.
// The deadline reads Date.now: tests may stand in for the page clock (performance.now).

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** Resolves in the first task after which `holds()` is true; fails after `deadlineMs` without it. */
export async function untilTask(holds: () => boolean, what: string, deadlineMs = 60_000): Promise<void> {
  const deadline = Date.now() + deadlineMs;
  while (!holds()) {
    if (Date.now() > deadline) throw new Error(`Timed out waiting for ${what}`);
    await nextTask();
  }
}
