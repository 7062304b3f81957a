// Loads the page's modules as inside the plug-in: a window with the start-up
// flag and a recording `ipc`, then fresh modules (their state is read at load).
import { vi } from 'vitest';

export interface PluginPage {
  posted: string[];
  /** Posted messages, parsed, ticks left out. */
  messages(): Record<string, unknown>[];
  bridge: typeof import('$lib/bridge');
  session: typeof import('$lib/session/pluginSession');
  tables: typeof import('$lib/table/tableModel.svelte');
  synth: typeof import('$lib/synth/synthSettings.svelte');
  /** Delivers a reply as the plug-in's reply script does. */
  reply(message: Record<string, unknown>): void;
}

export async function loadPluginPage(): Promise<PluginPage> {
  const posted: string[] = [];
  const win: Record<string, unknown> = {
    __LUMENTIDE_PLUGIN__: true,
    ipc: { postMessage: (text: string) => void posted.push(text) },
  };
  vi.stubGlobal('window', win);
  vi.resetModules();
  const [bridge, session, tables, synth] = await Promise.all([
    import('$lib/bridge'),
    import('$lib/session/pluginSession'),
    import('$lib/table/tableModel.svelte'),
    import('$lib/synth/synthSettings.svelte'),
  ]);
  const receiver = win.__ltPlugin as { receive(m: unknown): void };
  return {
    posted,
    messages: () => posted.map((t) => JSON.parse(t) as Record<string, unknown>).filter((m) => m.type !== 'tick'),
    bridge,
    session,
    tables,
    synth,
    reply: (message) => receiver.receive(message),
  };
}
