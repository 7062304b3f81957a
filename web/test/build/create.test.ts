import { beforeAll, describe, expect, it } from 'vitest';
import { BuildDialogModel } from '$lib/build/buildDialog.svelte';
import { buildDevice } from '$lib/build/buildFor';
import { classicMorph } from '$lib/build/classicMorph';
import { createBuiltTable, focusIndex } from '$lib/build/create';
import { computeBuild } from '$lib/build/result';
import { buildPresets, defaultBuildSettings, type BuildSettings } from '$lib/build/settings';
import { selectionHeader } from '$lib/inspector/texts';
import { TableModel } from '$lib/table/tableModel.svelte';
import { keyedOf, loadLibrary } from '../support/tables';

beforeAll(loadLibrary);

/** A table holding the classic morph of 64 frames of n samples (keyframes at 0, 16, 32, 47, 63). */
function classicTable(n = 256): TableModel {
  const table = new TableModel();
  const morph = classicMorph(n, 64);
  table.load('Pad', morph.frames, morph.keys);
  table.select(20);
  return table;
}

function build(table: TableModel, over: Partial<BuildSettings>) {
  const settings = { ...defaultBuildSettings(), ...over };
  const outcome = computeBuild({
    settings,
    classic: false,
    classicCount: 64,
    seedFrame: table.current ?? null,
    frameSize: table.frameSize,
  });
  if (outcome.result === null) throw new Error(outcome.error);
  return { settings, result: outcome.result };
}

describe('Create table', () => {
  it('a centred 8 × 8 × 4 build focuses the seed’s cell, "Frame 4, 4, 2", taken from the result’s shape', () => {
    const table = classicTable();
    const { result } = build(table, { dims: 3, cols: 8, rows: 8, layers: 4, centered: true });
    const toast = createBuiltTable(table, result, { centered: true });
    expect(toast).toBe('Built 8 × 8 × 4 volume');
    expect(table.rows).toBe(8);
    expect(table.layers).toBe(4);
    expect(table.selected).toBe((1 * 8 + 3) * 8 + 3);
    expect(selectionHeader(table)).toBe('Frame 4, 4, 2');
  });

  it('focuses the first frame when the seed sits at the start', () => {
    const table = classicTable();
    const { result } = build(table, { dims: 2, cols: 8, rows: 8, centered: false });
    expect(createBuiltTable(table, result, { centered: false })).toBe('Built 8 × 8 grid');
    expect(table.selected).toBe(0);
    expect(focusIndex({ frames: new Array(7), rows: 1, layers: 1 }, true)).toBe(3);
  });

  it('never carries the old table’s keyframes over; one undo brings the old table back', () => {
    const table = classicTable();
    const before = { frames: table.frames, keys: table.keys };
    const { result } = build(table, { dims: 1, cols: 64, centered: false });
    expect(createBuiltTable(table, result, { centered: false })).toBe('Built 64 frames');
    expect(table.frameCount).toBe(64);
    expect(keyedOf(table.keys)).toEqual([]);
    expect(table.name).toBe('Pad');
    table.undo();
    expect(table.frames).toBe(before.frames);
    expect(table.keys).toBe(before.keys);
    expect(table.canUndo).toBe(false);
  });

  it('resamples to the device’s default frame size when the device does not read the table’s', () => {
    const table = classicTable(2048);
    const { result } = build(table, { dims: 2, cols: 8, rows: 8 });
    createBuiltTable(table, result, { centered: true, device: buildDevice('waveedit') });
    expect(table.frameSize).toBe(256);
    expect(table.frames.every((f) => f.length === 256)).toBe(true);
    expect(table.frameCount).toBe(64);

    const small = classicTable(512);
    const swn = build(small, { dims: 3, cols: 3, rows: 3, layers: 3 });
    createBuiltTable(small, swn.result, { centered: true, device: buildDevice('swn') });
    expect(small.frameSize).toBe(512);
    expect(small.frames[0]).toBe(swn.result.frames[0]);
  });
});

describe('the Build dialog model', () => {
  it('starts in 3-D on a volume and in 2-D otherwise, with the stored device’s shape', () => {
    const row = classicTable();
    expect(new BuildDialogModel(row, { storedDevice: '' }).settings.dims).toBe(2);
    const volume = new TableModel();
    volume.load('V', classicMorph(256, 64).frames, undefined, 4, 2);
    expect(new BuildDialogModel(volume, { storedDevice: '' }).settings.dims).toBe(3);
    const forSwn = new BuildDialogModel(row, { storedDevice: 'swn' });
    expect(forSwn.locked).toBe(true);
    expect(forSwn.settings).toMatchObject({ dims: 3, cols: 3, rows: 3, layers: 3, normalize: true });
    expect(new BuildDialogModel(row, { storedDevice: 'serum' }).deviceId).toBe('');
  });

  it('a preset is highlighted until a manual change; "Classic morph" clears the device and takes the classic form', () => {
    const dialog = new BuildDialogModel(classicTable(), { storedDevice: 'swn' });
    const tone = buildPresets.find((p) => p.name === 'Tone grid')!;
    dialog.choosePreset(tone);
    expect(dialog.preset).toBe('Tone grid');
    // The chosen device's shape is laid over the preset.
    expect(dialog.settings).toMatchObject({ seed: 'saw', dims: 3, cols: 3, rows: 3, layers: 3, xAttr: 0, yAttr: 3 });
    dialog.update({ xRange: 0.5 });
    expect(dialog.preset).toBeNull();
    dialog.choosePreset(buildPresets[0]);
    expect(dialog.preset).toBe('Classic morph');
    expect(dialog.classic).toBe(true);
    expect(dialog.deviceId).toBe('');
    dialog.setClassicCount(3);
    expect(dialog.classicCount).toBe(5);
    expect(dialog.preset).toBe('Classic morph');
    dialog.update({ seed: 'sine' });
    expect(dialog.classic).toBe(false);
    expect(dialog.preset).toBeNull();
    dialog.choosePreset(tone);
    dialog.chooseDevice('');
    expect(dialog.preset).toBeNull();
    expect(dialog.locked).toBe(false);
    dialog.dispose();
  });

  it('a change not yet computed is built as the form shows it; the classic form keeps its marks and focuses frame 1', () => {
    const table = classicTable();
    const dialog = new BuildDialogModel(table, { storedDevice: '', schedule: () => {} });
    dialog.update({ dims: 2, cols: 4, rows: 2, centered: true });
    expect(dialog.outcome).toBeNull();
    expect(dialog.create()).toBe('Built 4 × 2 grid');
    expect(table.frameCount).toBe(8);
    expect(table.selected).toBe(1);
    dialog.choosePreset(buildPresets[0]);
    dialog.setClassicCount(5);
    expect(dialog.create()).toBe('Built 5 frames');
    expect(table.keys).toEqual([true, true, true, true, true]);
    expect(table.selected).toBe(0);
  });

  it('warns about a seed with too few harmonics, following the seed choice as the other settings move', () => {
    const dialog = new BuildDialogModel(classicTable(), { storedDevice: '', schedule: () => {} });
    dialog.update({ seed: 'sine', dims: 1, cols: 8, xAttr: 10, xRange: 0.5 });
    expect(dialog.harmonics).toBe(1);
    expect(dialog.warning).toMatch(/^This seed has a single harmonic/);
    dialog.update({ xRange: -0.7 });
    expect(dialog.warning).toMatch(/^This seed has a single harmonic/);
    dialog.update({ seed: 'saw' });
    expect(dialog.harmonics).toBeGreaterThan(2);
    expect(dialog.warning).toBeNull();
    dialog.update({ seed: 'noise' });
    expect(dialog.harmonics).toBeNull();
    dialog.dispose();
  });

  it('an error leaves the table alone', () => {
    const table = classicTable();
    const frames = table.frames;
    const dialog = new BuildDialogModel(table, { storedDevice: '', schedule: () => {} });
    dialog.update({ dims: 3, cols: 16, rows: 16, layers: 8 });
    expect(dialog.create()).toBeNull();
    expect(dialog.error).toBe('Tables can hold 1–1024 frames.');
    expect(table.frames).toBe(frames);
  });

  it('3-D caps columns and rows at 16; a held cell maps to its position', () => {
    const dialog = new BuildDialogModel(classicTable(), { storedDevice: '', schedule: () => {} });
    dialog.update({ dims: 2, cols: 32, rows: 20 });
    dialog.setDims(3);
    expect(dialog.settings).toMatchObject({ cols: 16, rows: 16, layers: 4 });
    dialog.update({ cols: 5, rows: 3, layers: 2 });
    dialog.create();
    expect(dialog.holdIndex(7)).toEqual({ index: 7, x: 0.5, y: 0.5 });
    expect(dialog.toggleHold(7)).toBeNull();
    expect(dialog.holdPosition(1, 0.2)).toEqual({ index: 4, x: 1, y: 0.2 });
    // A new shape keeps the held place.
    dialog.update({ cols: 3, rows: 5 });
    dialog.create();
    expect(dialog.held).toEqual({ index: 5, x: 1, y: 0.2 });
  });
});
