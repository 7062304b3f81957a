// The shell's effects: the table, the synth settings, positions and scan rates go to the audio
// engine; selection and positions follow each other; the plug-in's positions,
// learned MIDI controls and the plug-in's errors reach the page; in a browser,
// leaving with unsaved work asks first. Call once,
// from the root component (the effects live as long as it does).
import { untrack } from 'svelte';
import { isDesktopApp, isPlugin } from '$lib/bridge/platform';
import { audioEngine } from '$lib/audio/audioEngine.svelte';
import { midiAxisValues } from '$lib/midi/midiInput.svelte';
import { livePosition, nativeError } from '$lib/session/pluginStores.svelte';
import { synthSnapshot } from '$lib/synth/synthSettings.svelte';
import { draftStore } from '$lib/table/drafts.svelte';
import { tableStore } from '$lib/table/tableModel.svelte';
import { audition } from './audition.svelte';
import { releaseAllKeys } from './commands';
import { guardLeaving, hasUnsavedWork } from './leaveGuard';
import { cellAt, positionsOf } from '$lib/audition/positions';
import { notify } from '$lib/ui/toast.svelte';

export function shellEffects(): void {
  const t = tableStore;

  // The audio engine follows the table (the positions and scan rates below).
  $effect(() => audioEngine.setTable(t.frames, t.rows, t.layers));
  // Every change of the synth settings, wherever it comes from, as a plain copy.
  $effect(() => audioEngine.setSynth(synthSnapshot()));

  // Selecting a frame moves the positions to it, unless they already point at it.
  $effect(() => {
    const selected = t.selected;
    const shape = { cols: t.cols, rows: t.rows, layers: t.layers };
    if (t.frameCount === 0) return;
    untrack(() => {
      if (!audition.follow) return;
      if (cellAt(audition, shape, t.layer) === selected) return;
      audition.setPositions(positionsOf(selected, shape));
    });
  });

  // While scanning, each reported position selects its cell.
  $effect(() => {
    const p = audioEngine.scanPosition;
    if (p === null) return;
    untrack(() => {
      if (!audition.follow || !audioEngine.scanning || t.frameCount === 0) return;
      t.select(cellAt(p, { cols: t.cols, rows: t.rows, layers: t.layers }, t.layer));
    });
  });

  if (isPlugin) {
    $effect(() => {
      if (livePosition.version === 0) return;
      const { x, y, z } = livePosition;
      untrack(() => audition.setPositions({ x, y, z }));
    });
  } else {
    // Note keys held across an octave change are let go, like on leaving the window.
    $effect(() => {
      void audition.octave;
      untrack(releaseAllKeys);
    });
    for (const axis of ['x', 'y', 'z'] as const) {
      $effect(() => {
        const { value, n } = midiAxisValues[axis];
        if (n !== 0) untrack(() => audition.setPositions({ [axis]: value }));
      });
    }
    // In a browser, reloading or closing the tab would lose unsaved tables: the browser asks first.
    if (!isDesktopApp) $effect(() => guardLeaving(window, () => hasUnsavedWork(draftStore)));
  }

  // The positions and scan rates go to the audio engine. These effects come
  // after the ones that move the positions, so that when a new table and new
  // positions arrive together (the plug-in's "init") the engine gets the new
  // positions at once and never a passing mix of the two.
  $effect(() => audioEngine.setPosition(audition.x));
  $effect(() => audioEngine.setPositionY(audition.y));
  $effect(() => audioEngine.setPositionZ(t.layers > 1 ? audition.z : 0));
  $effect(() => {
    const scanning = audioEngine.scanning;
    audioEngine.setScanRate(
      scanning ? audioEngine.scanRate : 0,
      scanning && t.is2D ? audioEngine.scanRateY : 0,
      scanning && t.is3D ? audioEngine.scanRateZ : 0,
    );
  });

  // The plug-in's errors, exactly as received.
  $effect(() => {
    if (nativeError.version === 0) return;
    const message = nativeError.message;
    untrack(() => notify(message));
  });
}
