// A stand-in for the desktop application's script interface, for tests: it
// records every command and answers from a table.
import type { DesktopApi } from './types';

export interface FakeDesktop {
  api: DesktopApi;
  /** Every command in order, with its arguments. */
  calls: { command: string; args?: Record<string, unknown> }[];
  /** Answer per command: a value, or a function of the arguments. A missing entry answers undefined. */
  answers: Map<string, unknown | ((args?: Record<string, unknown>) => unknown)>;
  /** Delivers an event to its listeners. */
  emit(event: string, payload: unknown): void;
}

export function createFakeDesktop(): FakeDesktop {
  const calls: FakeDesktop['calls'] = [];
  const answers: FakeDesktop['answers'] = new Map();
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  return {
    calls,
    answers,
    api: {
      async invoke(command, args) {
        calls.push(args === undefined ? { command } : { command, args });
        const answer = answers.get(command);
        return typeof answer === 'function' ? (answer as (a?: Record<string, unknown>) => unknown)(args) : answer;
      },
      async listen(event, handler) {
        let set = listeners.get(event);
        if (set === undefined) listeners.set(event, (set = new Set()));
        set.add(handler);
        return () => set.delete(handler);
      },
    },
    emit(event, payload) {
      for (const handler of listeners.get(event) ?? []) handler(payload);
    },
  };
}
