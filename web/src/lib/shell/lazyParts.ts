// Parts of the page loaded when they are first opened: the dialogs (and other
// rarely used parts) are modules of their own, so start-up downloads, compiles and
// runs less. A part is loaded once; a failed load is forgotten, so the next opening
// tries again.

/** `load` run once and its answer kept; a failure is not kept. */
export function loadOnce<T>(load: () => Promise<T>): () => Promise<T> {
  let loading: Promise<T> | null = null;
  return () => {
    loading ??= load().catch((error: unknown) => {
      loading = null;
      throw error;
    });
    return loading;
  };
}

/** The toast when a part of the page could not be loaded (the part is not shown). */
export function partFailedText(error: unknown): string {
  return `Couldn’t open it: ${error instanceof Error ? error.message : String(error)}`;
}
