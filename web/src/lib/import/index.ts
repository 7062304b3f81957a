export { audioAccept, imageAccept, importAccept, tableAccept } from './accept';
export { cloudHint, isImageFile, maxFileBytes, megabytes, pickFiles, probeFile, readFileBytes, stripExtension } from './files';
export { decodeAudioFile, decodeSurgeFile, decodeWavFile, type DecodedAudioFile, type DecodedFile } from './decode';
export { buildSwnSphere, detectSwnSphere, swnSphere } from './swn';
export { fitFramesToSize, importFile, maxSingleFrameSource, recordingAsFrame } from './importFile';
export { importFiles, sortByName } from './importFiles';
export { createImportActions, dropHint, type ImportActions, type ImportShell } from './actions';
export { isSampleSource, type FramesResult, type GridShape, type ImportResult, type SampleSource } from './types';
