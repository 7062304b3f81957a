export { audioAccept, imageAccept, importAccept, tableAccept } from './accept';
export {
  cloudHint,
  isImageFile,
  maxFileBytes,
  megabytes,
  pickFiles,
  probeFile,
  readFileBytes,
  stripExtension,
} from './files';
export { decodeAudioFile, decodeSurgeFile, decodeWavFile, type DecodedAudioFile, type DecodedFile } from './decode';
export { buildSwnSphere, detectSwnSphere, swnSphere } from './swn';
export { fitFramesToSize, importFile, maxSingleFrameSource, recordingAsFrame } from './importFile';
export { importFiles, sortByName } from './importFiles';
export { createImportActions, type ImportActions, type ImportShell } from './actions';
export { dropHint, dropState } from './dropState.svelte';
export { dropZone } from './dropZone';
export { isSampleSource, type FramesResult, type GridShape, type ImportResult, type SampleSource } from './types';
