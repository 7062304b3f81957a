// The application module: every component of the page, mounted by boot.
import { mount, tick } from 'svelte';
import './styles/shell.css';
import App from './App.svelte';
import { shellMounted } from '$lib/shell/mountStages';

export interface MountedApp {
  /** Resolves once the first update (and its effects) has run, the centre's panels mounted too. */
  settled(): Promise<void>;
}

export function mountApp(target: HTMLElement): MountedApp {
  mount(App, { target });
  return { settled: () => tick().then(() => shellMounted) };
}
