// Start-up: theme and interface size, the touch menu, logging, the library's
// WebAssembly module, then the application mounted into #app; in the desktop
// app the window is shown; then the plug-in connection or MIDI input starts.
import './styles/base.css';
import { applyTheme } from '$lib/theme/themeStore.svelte';
import { applyUiScale, setDesktopZoom } from '$lib/theme/uiScale.svelte';
import { isDesktopApp, isIPad, isMacDesktop, isPlugin } from '$lib/bridge/platform';
import '$lib/bridge/channel';
import '$lib/table/drafts.svelte';
import { init } from '$lib/lumencore';
import { platform } from '$lib/platform';
import { setupLogging } from '$lib/platform/logging';
import { installLongPress, isTouchDevice, suppressBrowserMenu } from '$lib/shell/longPress';
import { installRefocusWatch } from '$lib/ui/refocus.svelte';
import { nextFrame, nextTurn } from '$lib/ui/frame';
import { StartupClock, windowBackground } from '$lib/shell/startup';

const clock = new StartupClock();
clock.mark('script');

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** A short error in place of the page when it cannot start. */
function showStartError(text: string, detail: string): void {
  const target = document.getElementById('app');
  if (target === null) return;
  const box = document.createElement('div');
  box.setAttribute('role', 'alert');
  box.className = 'start-error';
  const title = document.createElement('strong');
  title.textContent = text;
  const small = document.createElement('span');
  small.textContent = detail;
  box.append(title, small);
  target.replaceChildren(box);
}

async function boot(): Promise<void> {
  applyTheme();
  if (isDesktopApp) setDesktopZoom((value) => platform.setZoom(value));
  await applyUiScale();
  if (isMacDesktop) document.documentElement.classList.add('mac-titlebar');
  if (isIPad) document.documentElement.classList.add('ios');
  suppressBrowserMenu();
  if (isTouchDevice()) installLongPress();
  installRefocusWatch((handler) => platform.onFocusChange(handler));

  await setupLogging();
  clock.mark('logging');

  // The application module downloads while the library compiles; it is
  // mounted only once the library is ready.
  const appModule = import('./app');
  appModule.catch(() => {});
  try {
    await init();
  } catch (error) {
    console.error('The wavetable library failed to load:', error);
    showStartError('Lumentide couldn’t start: its wavetable library didn’t load.', errorText(error));
    return;
  }
  clock.mark('wasm');

  const { mountApp } = await appModule;
  clock.mark('app code');
  const target = document.getElementById('app');
  if (target === null) throw new Error('The page has no #app element');
  target.replaceChildren(); // the start page's frame
  const mounted = mountApp(target);
  clock.mark('mounted');
  await mounted.settled();
  clock.mark('effects');
  await nextTurn();
  clock.mark('idle');

  if (isDesktopApp) {
    clock.mark('window api');
    const bg = windowBackground(getComputedStyle(document.documentElement).getPropertyValue('--bg'));
    if (bg !== null) await platform.setBackground(bg).catch((e: unknown) => console.warn('Couldn’t set the window background', e));
    clock.mark('background');
    await platform.showWindow().catch((e: unknown) => console.warn('Couldn’t show the window', e));
    clock.mark('shown');
  } else {
    clock.mark('window api');
    clock.mark('background');
    clock.mark('shown');
  }

  if (isPlugin) {
    const { startPluginSession } = await import('$lib/session/pluginSession');
    startPluginSession();
  } else {
    void import('$lib/midi/midiInput.svelte')
      .then(({ midiInput }) => midiInput.start())
      .catch((error: unknown) => console.warn(`MIDI unavailable: ${errorText(error)}`));
  }

  await nextFrame();
  await nextFrame();
  clock.mark('first frame');
  console.info(clock.text());
}

boot().catch((error: unknown) => {
  console.error('Startup failed:', error);
  showStartError('Lumentide couldn’t start.', errorText(error));
});
