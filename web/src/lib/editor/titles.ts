// The frame editor's hover titles and cursors, and the curve and bounds bars' hints.
import type { EditorTool } from './controller';
import type { CurveMode } from './curves';

export function editorTitle(tool: EditorTool, selectingRegion: boolean, limitOn: boolean): string {
  if (selectingRegion) return 'Drag across the wave to set the region';
  switch (tool) {
    case 'pencil':
      return 'Draw freehand on the frame';
    case 'line':
      return 'Drag to draw a straight line';
    case 'curve':
      return 'Drag handles to reshape · click to add a handle · double-click to remove';
    case 'view':
      return limitOn ? 'Drag the square handles to move the limits' : 'Frame preview';
  }
}

export function editorCursor(tool: EditorTool, selectingRegion: boolean): string {
  if (selectingRegion) return 'col-resize';
  return tool === 'pencil' || tool === 'line' ? 'crosshair' : tool === 'curve' ? 'pointer' : 'default';
}

export const curveModeTexts: Record<CurveMode, { label: string; title: string }> = {
  bend: { label: 'Bend', title: 'Drag handles to push the wave up or down between neighbors' },
  envelope: { label: 'Envelope', title: 'Handles set a gain envelope the wave is squeezed into' },
};

export const curveHint = (mode: CurveMode): string => `${curveModeTexts[mode].title} · click to add a handle · double-click to remove`;

export const curveTemplateTitle = (label: string): string => `Apply the “${label}” shape to the selected frames`;
export const limitTemplateTitle = (label: string): string => `Set the limits to “${label}” and clip the selected frames`;

export function boundsHint(selectingRegion: boolean, hasRegion: boolean, limitOn: boolean): string {
  if (selectingRegion) return 'Drag across the wave to choose the region to edit.';
  const parts: string[] = [];
  if (hasRegion) parts.push('Edits only land inside the region');
  if (limitOn) parts.push('drag the square handles to move the limits (clips the frame) · click a limit line to add a handle');
  return parts.join(' · ');
}
