export {
  deviceProfiles,
  profileById,
  shapedProfiles,
  type DetectKind,
  type DeviceFormat,
  type DeviceKind,
  type DeviceProfile,
  type DeviceShape,
  type ZFiles,
} from './profiles';
export {
  interpolateFrameCount,
  normalizePeak,
  pickEvenly,
  resampleVolume,
  shapeForProfile,
  targetFrameCount,
  type Shaped,
} from './shaping';
export { exportFileName, genericExportFileName, isSafeExportPath, safeFileBase, type ExportFile } from './naming';
export { exportBits, exportForProfile, exportRate } from './exportFiles';
export {
  checkFileForProfile,
  detectFrameSize,
  inspectTableFile,
  readBackForProfile,
  type FileCheck,
  type FileStatus,
  type TableFileInfo,
} from './checks';
export { articleFor, exportWarnings, profileBlurb, tableShapeText } from './warnings';
export { buildSwnSphere } from '$lib/import/swn';
