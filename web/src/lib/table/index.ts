export { frameSizes, splitFrames, flattenFrames, cellOf, indexOf, type Frame, type CellCoords } from './frames';
export { blendTwo, fillGrid, findLattice, keyBracket, resizeGrid, spreadKeyframes, type Lattice, type FramesWithKeys } from './fills';
export { reshapeTable, type Shape } from './reshape';
export {
  TableModel,
  tableStore,
  undoLimit,
  type ApplyOptions,
  type TableOrigin,
  type TableSnapshot,
  type TableState,
} from './tableModel.svelte';
export { HistoryLedger, undoMemoryBudget, type StepHolder } from './history';
export { DraftStore, draftStore, sameOrigin, nameFromPath, type Draft } from './drafts.svelte';
export type { LineKind, ModifierKeys } from './selection';
