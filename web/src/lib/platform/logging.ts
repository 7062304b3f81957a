// The page's log: the console, and in the desktop app its log file as well.
// Window errors and unhandled rejections are logged with a fixed prefix.
import { platform } from './index';
import type { LogLevel } from './types';

/** A byte count as megabytes with one decimal: "3.2 MB". */
export function megabytes(bytes: number): string {
  return `${(bytes / 1048576).toFixed(1)} MB`;
}

/** The text of a rejection reason: an error's message and stack, a text as it is, anything else as JSON. */
export function reasonText(reason: unknown): string {
  if (reason instanceof Error) return reason.stack ? `${reason.message}\n${reason.stack}` : reason.message;
  if (typeof reason === 'string') return reason;
  try {
    return JSON.stringify(reason) ?? String(reason);
  } catch {
    return String(reason);
  }
}

export function uncaughtText(message: string, file: string, line: number): string {
  return `Uncaught: ${message} at ${file}:${line}`;
}

function argText(arg: unknown): string {
  return typeof arg === 'string' ? arg : reasonText(arg);
}

let installed = false;

/**
 * Installs the window handlers and, in the desktop app, copies info, warnings
 * and errors to its log. Safe to call more than once.
 */
export async function setupLogging(): Promise<void> {
  if (installed || typeof window === 'undefined') return;
  installed = true;
  if (platform.kind === 'desktop') {
    const forward =
      (level: LogLevel, original: (...args: unknown[]) => void) =>
      (...args: unknown[]) => {
        original(...args);
        platform.log(level, args.map(argText).join(' '));
      };
    console.info = forward('info', console.info.bind(console));
    console.log = forward('info', console.log.bind(console));
    console.warn = forward('warn', console.warn.bind(console));
    console.error = forward('error', console.error.bind(console));
  }
  window.addEventListener('error', (event) => {
    console.error(uncaughtText(event.message, event.filename, event.lineno));
  });
  window.addEventListener('unhandledrejection', (event) => {
    console.error(`Unhandled rejection: ${reasonText(event.reason)}`);
  });
  console.info(`Frontend started (${navigator.userAgent})`);
}
