// Waiting for the next painted frame without stalling in a hidden page, where
// animation frames stop: whichever comes first, the frame or a short timeout.

/** How long to wait for an animation frame before going on without one. */
export const frameTimeoutMs = 100;

export function nextFrame(timeoutMs = frameTimeoutMs): Promise<void> {
  return new Promise((resolve) => {
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      if (handle !== undefined) globalThis.cancelAnimationFrame?.(handle);
      resolve();
    };
    const timer = setTimeout(finish, timeoutMs);
    const handle = typeof globalThis.requestAnimationFrame === 'function' ? globalThis.requestAnimationFrame(finish) : undefined;
  });
}

export function nextTurn(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}
