// Where the page runs. Each flag is computed once, when this module loads.

interface LumentideWindow {
  __LUMENTIDE_PLUGIN__?: unknown;
  __LUMENTIDE_DESKTOP__?: unknown;
}

const win: (Window & LumentideWindow) | undefined = typeof window === 'undefined' ? undefined : (window as Window & LumentideWindow);

/** Inside the plug-in's web view: the start-up flag is exactly `true` (a truthy text is not). */
export const isPlugin: boolean = win !== undefined && win.__LUMENTIDE_PLUGIN__ === true;

/** Inside the stand-alone desktop application, which announces itself with its script interface. */
export const isDesktopApp: boolean = win !== undefined && win.__LUMENTIDE_DESKTOP__ !== undefined;

const userAgent = typeof navigator === 'undefined' ? '' : navigator.userAgent;

export const isMac: boolean = userAgent.includes('Mac');

export const isIPad: boolean = isDesktopApp && isMac && typeof navigator !== 'undefined' && navigator.maxTouchPoints > 1;

export const isMacDesktop: boolean = isDesktopApp && isMac && !isIPad;
