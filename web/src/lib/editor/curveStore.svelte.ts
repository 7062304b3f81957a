// The curve tool's page-wide settings: bend or envelope, the handles, and the
// request (reset or template) the frame editor carries out next. Page thread only.
import { defaultHandles, type CurveMode, type CurveTemplate } from './curves';
import type { Handle } from './handles';

export type CurveRequest = { kind: 'reset' } | { kind: 'template'; template: CurveTemplate };

export class CurveStore {
  mode = $state<CurveMode>('bend');
  handles = $state.raw<Handle[]>(defaultHandles('bend', null));
  request = $state.raw<CurveRequest | null>(null);

  setMode(mode: CurveMode): void {
    this.mode = mode;
    this.request = { kind: 'reset' };
  }

  applyTemplate(template: CurveTemplate): void {
    this.request = { kind: 'template', template };
  }
}

export const curveStore = new CurveStore();
