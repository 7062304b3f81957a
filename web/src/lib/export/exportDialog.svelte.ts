// The Export dialog's state: the chosen target and location (kept), the Name
// field and the generic WAV options (for this opening only), the export in
// progress and a running sphere transfer.
import { isDesktopApp, isIPad } from '$lib/bridge/platform';
import { shapeForProfile, type DeviceShape } from '$lib/devices';
import { runBusy } from '$lib/ui/busy.svelte';
import { nextFrame, nextTurn } from '$lib/ui/frame';
import { platform } from '$lib/platform';
import type { TableModel } from '$lib/table/tableModel.svelte';
import { deviceCollections, type DeviceCollections } from './deviceCollections.svelte';
import { shapeApplies, type GenericOptions } from './generic';
import { exportRefusal, runExport, type ExportTable } from './runExport';
import { askLocation, loadExportSettings, saveExportSettings, type DeviceCollection, type ExportSettings } from './settings';
import { playIntoSwn, type SwnTransfer } from './swnTransfer';
import { exportTargetIds, targetById, targetFolders, targetLocation, type ExportTarget } from './targets';
import { shapeOf, summaryLine, targetWarnings } from './texts';
import { pageSetting, saveFile, shareFiles, writeExportFiles } from './writing';
import { plural } from '$lib/text/plural';

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export const sphereSentText = 'Sphere sent. Turn Browse on the SWN to hear it, and save it there to keep it.';

export class ExportDialogModel {
  settings = $state<ExportSettings>(loadExportSettings(exportTargetIds));
  name = $state('');
  generic = $state<GenericOptions>({ kind: 'lumentide', frameSize: 2048, bits: 32, rate: 44100, shape: true, tag: true });
  exporting = $state(false);
  /** 0..1 while a sphere plays into the SWN, else null. */
  sending = $state<number | null>(null);

  readonly canLink = isDesktopApp && !isIPad;
  readonly table: TableModel;
  readonly devices: DeviceCollections;
  #notify: (text: string) => void;
  #transfer: SwnTransfer | null = null;

  target: ExportTarget;
  folders: DeviceCollection[];
  location: string;
  folder: DeviceCollection | null;
  shape: DeviceShape;
  shapeApplied: boolean;
  warnings: string[];
  summary: string;

  constructor(table: TableModel, notify: (text: string) => void, devices: DeviceCollections = deviceCollections) {
    this.table = table;
    this.devices = devices;
    this.#notify = notify;
    this.target = $derived(targetById(this.settings.target));
    this.folders = $derived(targetFolders(this.target, this.devices.collections));
    this.location = $derived(targetLocation(this.target, this.devices.collections, this.settings.location[this.target.id]));
    this.folder = $derived(this.folders.find((c) => c.id === this.location) ?? null);
    this.shape = $derived(shapeOf(this.table));
    this.shapeApplied = $derived(shapeApplies({ kind: this.target.generic ?? 'other', shape: this.generic.shape }, this.table));
    this.warnings = $derived.by(() => {
      // A target this page cannot write says so first, before Export is pressed.
      const refusal = exportRefusal(this.target, pageSetting());
      const warnings = targetWarnings(this.target, this.shape, this.generic.shape);
      return refusal === null ? warnings : [refusal, ...warnings];
    });
    this.summary = $derived(summaryLine(this.target, this.shape, this.generic.frameSize, this.shapeApplied));
    this.name = table.name;
    this.generic.frameSize = table.frameSize;
  }

  chooseTarget(id: string): void {
    this.settings.target = id;
    saveExportSettings($state.snapshot(this.settings));
  }

  chooseLocation(location: string): void {
    this.settings.location[this.target.id] = location;
    saveExportSettings($state.snapshot(this.settings));
  }

  /** Links a folder for the chosen device and makes it the location. */
  async linkFolder(): Promise<void> {
    const profile = this.target.profile;
    if (profile === undefined) return;
    try {
      const linked = await this.devices.add(profile.id);
      if (linked !== null) this.chooseLocation(linked.id);
    } catch (error) {
      this.#notify(`Couldn’t link the folder: ${messageOf(error)}`);
    }
  }

  unlink(id: string): void {
    this.devices.remove(id);
    if (this.settings.location[this.target.id] === id) this.chooseLocation(askLocation);
  }

  /** Rewrites the files of the location's folder that the device reads wrongly. */
  async convertAll(): Promise<void> {
    const folder = this.folder;
    if (folder === null) return;
    try {
      const count = await runBusy(`Converting in ${folder.name}…`, async () => {
        const items = this.devices.convertible(folder);
        for (const item of items) await this.devices.fix(folder, item);
        await this.devices.scan(folder);
        return items.length;
      });
      this.#notify(`Converted ${plural(count, 'file')} in ${folder.name}`);
    } catch (error) {
      this.#notify(`Couldn’t convert: ${messageOf(error)}`);
    }
  }

  #job(): { table: ExportTable } {
    const t = this.table;
    return { table: { name: t.name, frames: t.frames, frameSize: t.frameSize, rows: t.rows, layers: t.layers, shape: this.shape } };
  }

  /** The main button. Answers true when the dialog should close. */
  async export(): Promise<boolean> {
    if (this.exporting) return false;
    this.exporting = true;
    try {
      await nextFrame();
      await nextTurn();
      return await runExport(
        {
          target: this.target,
          folder: this.folder,
          name: this.name,
          generic: { ...this.generic, kind: this.target.generic ?? 'other' },
          ...this.#job(),
        },
        {
          setting: pageSetting(),
          notify: this.#notify,
          runBusy,
          saveFile: (bytes, name, filters) => saveFile(bytes, name, filters),
          shareFiles,
          folderDialog: (title) => platform.folderDialog({ title }),
          writeExportFiles,
          send: (folder, frames, name, shape) => this.devices.send(folder, frames, name, shape),
        },
      );
    } catch (error) {
      this.#notify(`Export failed: ${messageOf(error)}`);
      return false;
    } finally {
      this.exporting = false;
    }
  }

  /** Plays the table as a sphere out of the computer's audio output. */
  async playIntoSwn(silencePage: () => void): Promise<void> {
    const profile = this.target.profile;
    if (profile === undefined || !profile.audioTransfer || this.sending !== null) return;
    this.sending = 0;
    try {
      silencePage();
      const { frames } = shapeForProfile(this.table.frames, profile, this.shape);
      const transfer = await playIntoSwn(frames);
      if (this.sending === null) {
        // Stopped (or the dialog closed) while the sound was starting.
        transfer.stop();
        return;
      }
      this.#transfer = transfer;
      const follow = () => {
        if (this.#transfer !== transfer) return;
        this.sending = transfer.progress();
        requestAnimationFrame(follow);
      };
      requestAnimationFrame(follow);
      await transfer.done;
      if (this.#transfer === transfer) {
        this.#transfer = null;
        this.sending = null;
        this.#notify(sphereSentText);
      }
    } catch (error) {
      this.#transfer = null;
      this.sending = null;
      this.#notify(`Couldn’t play into the SWN: ${messageOf(error)}`);
    }
  }

  stopSending(): void {
    const transfer = this.#transfer;
    this.#transfer = null;
    this.sending = null;
    transfer?.stop();
  }
}
