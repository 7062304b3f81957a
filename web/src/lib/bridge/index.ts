export { isPlugin, isDesktopApp, isMac, isIPad, isMacDesktop } from './platform';
export {
  echoCache,
  isParamEcho,
  isSynthEcho,
  onPluginMessage,
  openReadyGate,
  postToPlugin,
  postWhenReady,
  readyGateOpen,
  receive,
  seedEchoCache,
  type PluginHandler,
  type PluginMessage,
} from './channel';
export { stableJson } from './stableJson';
export { base64ToBytes, base64ToFloats, bytesToBase64, floatsToBase64 } from './base64';
export { acceptExtensions, pickFilesViaHost } from './pick';
