// Start-up: theme and interface size, the library's WebAssembly module, then the
// application module mounted into #app.
import './styles/base.css';
import { applyTheme } from '$lib/theme/themeStore.svelte';
import { applyUiScale } from '$lib/theme/uiScale.svelte';
import { isIPad, isMacDesktop } from '$lib/bridge/platform';
import '$lib/bridge/channel';
import '$lib/table/drafts.svelte';
import { init } from '$lib/lumencore';

async function boot(): Promise<void> {
  applyTheme();
  await applyUiScale();
  if (isMacDesktop) document.documentElement.classList.add('mac-titlebar');
  if (isIPad) document.documentElement.classList.add('ios');
  await init();
  const { mountApp } = await import('./app');
  const target = document.getElementById('app');
  if (target !== null) mountApp(target);
}

boot().catch((error: unknown) => console.error('Startup failed:', error));
