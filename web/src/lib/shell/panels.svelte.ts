// Shell state of the centre panels (not stored): the frame editor's tool and
// the table view's mode.

export type EditorTool = 'pencil' | 'line' | 'curve' | 'harmonics';
export type ViewMode = 'grid' | '3d' | 'cube';

export const editorTools: readonly { id: EditorTool; label: string; title: string }[] = [
  { id: 'pencil', label: 'Pencil', title: 'Draw freehand on the frame (hold Shift for a straight line)' },
  { id: 'line', label: 'Line', title: 'Draw straight lines (Shift keeps them level)' },
  { id: 'curve', label: 'Curve', title: 'Bend or envelope the frame with smooth handles' },
  { id: 'harmonics', label: 'Harmonics', title: 'Set the level of each harmonic' },
];

export const panelState = $state<{ tool: EditorTool; viewMode: ViewMode }>({ tool: 'pencil', viewMode: 'grid' });

/** The view the table panel shows: cube only on volumes, grid or cube only on grids and volumes. */
export function shownView(mode: ViewMode, is2D: boolean, is3D: boolean): ViewMode {
  if (!is2D) return '3d';
  if (mode === 'cube' && !is3D) return 'grid';
  return mode;
}
