// The on-screen keyboard: 25 keys from the octave's C, laid out as a piano
// (white keys side by side, black keys over their boundaries), and the notes
// that several pointers hold at once.
import { octaveBase } from '$lib/audition/positions';

export const pianoKeyCount = 25;
/** Semitones of the black keys within an octave. */
export const blackSemitones: readonly number[] = [1, 3, 6, 8, 10];
/** Black keys: their width as a share of a white key's, their height as a share of the keyboard's. */
export const blackWidth = 0.6;
export const blackHeight = 0.62;

/** White keys before each semitone of an octave (a black key sits on the boundary after them). */
const whitesBefore = [0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6];

export interface PianoKey {
  note: number;
  black: boolean;
  /** "C" and the octave number on each C, else null. */
  label: string | null;
  /** Left edge and width in white-key widths. */
  left: number;
  width: number;
}

export const isBlack = (note: number): boolean => blackSemitones.includes(((note % 12) + 12) % 12);

/** Number of white keys among the 25. */
export const whiteKeyCount = Array.from({ length: pianoKeyCount }, (_, i) => i).filter((i) => !isBlack(i)).length;

/** The keys from 12 × (octave + 1), white keys first so that black keys draw over them. */
export function pianoKeys(octave: number): PianoKey[] {
  const base = octaveBase(octave);
  const keys: PianoKey[] = [];
  for (let i = 0; i < pianoKeyCount; i++) {
    const semitone = i % 12;
    const whites = Math.floor(i / 12) * 7 + whitesBefore[semitone];
    const black = isBlack(i);
    keys.push({
      note: base + i,
      black,
      label: semitone === 0 ? `C${octave + Math.floor(i / 12)}` : null,
      left: black ? whites - blackWidth / 2 : whites,
      width: black ? blackWidth : 1,
    });
  }
  return [...keys.filter((k) => !k.black), ...keys.filter((k) => k.black)];
}

/** The note under a point of a keyboard of `width` × `height`, or null outside it. */
export function noteAt(keys: readonly PianoKey[], x: number, y: number, width: number, height: number): number | null {
  if (!(x >= 0 && y >= 0 && x < width && y < height)) return null;
  const unit = width / whiteKeyCount;
  const at = x / unit;
  const inside = (k: PianoKey) => at >= k.left && at < k.left + k.width;
  if (y < height * blackHeight) {
    const black = keys.find((k) => k.black && inside(k));
    if (black !== undefined) return black.note;
  }
  return keys.find((k) => !k.black && inside(k))?.note ?? null;
}

export interface NotePlayer {
  noteOn(note: number): void;
  noteOff(note: number): void;
}

/**
 * The notes held by pointers: each pointer remembers its note, a glide onto
 * another key moves it there, and a note sounds until no pointer holds it.
 */
export class PointerNotes {
  private readonly byPointer = new Map<number, number>();

  constructor(
    private readonly player: NotePlayer,
    private readonly changed: () => void = () => {},
  ) {}

  /** Notes held by some pointer. */
  held(): Set<number> {
    return new Set(this.byPointer.values());
  }

  isHeld(pointer: number): boolean {
    return this.byPointer.has(pointer);
  }

  press(pointer: number, note: number): void {
    this.put(pointer, note);
  }

  /** A pressed pointer moved over `note`; off the keys (null) it keeps its note. */
  move(pointer: number, note: number | null): void {
    if (note === null || !this.byPointer.has(pointer)) return;
    this.put(pointer, note);
  }

  lift(pointer: number): void {
    this.put(pointer, null);
  }

  releaseAll(): void {
    for (const pointer of [...this.byPointer.keys()]) this.put(pointer, null);
  }

  private put(pointer: number, note: number | null): void {
    const old = this.byPointer.get(pointer);
    if (old === note) return;
    const heldBefore = this.held();
    if (note === null) this.byPointer.delete(pointer);
    else this.byPointer.set(pointer, note);
    const heldNow = this.held();
    if (old !== undefined && !heldNow.has(old)) this.player.noteOff(old);
    if (note !== null && !heldBefore.has(note)) this.player.noteOn(note);
    this.changed();
  }
}
