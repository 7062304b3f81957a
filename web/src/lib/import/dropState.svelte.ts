// Whether files are being dragged over the page's main area. Page thread only.

export const dropHint =
  'Drop WAV or .wt files (one replaces the table, several add frames) — or an image to turn into a table';

class DropState {
  active = $state(false);
}

export const dropState = new DropState();
