// The application module: every component of the page, mounted by boot.
import { mount } from 'svelte';
import App from './App.svelte';

export function mountApp(target: HTMLElement): void {
  mount(App, { target });
}
