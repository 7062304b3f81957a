export { isPlugin, isDesktopApp, isMac, isIPad, isMacDesktop } from './platform';
export {
  echoCache,
  forgetTableEcho,
  isFrameEcho,
  isParamEcho,
  isSynthEcho,
  isTableEcho,
  onPluginMessage,
  openReadyGate,
  postToPlugin,
  postWhenReady,
  readyGateOpen,
  receive,
  seedEchoCache,
  seedTableEcho,
  type PluginHandler,
  type PluginMessage,
  type TableEcho,
} from './channel';
export { fitsTableBudget, maxTableSamples, tableTooLarge } from './budget';
export { stableJson } from './stableJson';
export { base64ToBytes, base64ToFloats, bytesToBase64, floatsToBase64 } from './base64';
export { acceptExtensions, pickFilesViaHost } from './pick';
