// Leaving the page in a browser with work that exists nowhere else (an edited or
// unsaved table, or the drafts of this session) asks first, through the
// browser's own leave-page prompt.

/** What the draft store knows about unsaved work. */
export interface UnsavedWork {
  /** The current table would be kept as a draft if it were replaced now. */
  readonly isWorthKeeping: boolean;
  readonly list: readonly unknown[];
}

export const hasUnsavedWork = (drafts: UnsavedWork): boolean => drafts.isWorthKeeping || drafts.list.length > 0;

/**
 * Asks before the page unloads (reload, closing the tab, leaving the site)
 * while `unsaved()` holds. Answers the function that stops asking.
 */
export function guardLeaving(target: EventTarget, unsaved: () => boolean): () => void {
  const onbeforeunload = (event: Event) => {
    if (!unsaved()) return;
    event.preventDefault();
    // Engines that predate the cancelled event look for a return value instead.
    (event as BeforeUnloadEvent).returnValue = true;
  };
  target.addEventListener('beforeunload', onbeforeunload);
  return () => target.removeEventListener('beforeunload', onbeforeunload);
}
