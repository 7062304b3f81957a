// The plug-in's positions and errors as the page shell reads them.

/** The plug-in's positions; `version` grows with every write, so a repeated value is still news. */
export const livePosition = $state({ x: 0, y: 0, z: 0, version: 0 });

/** The plug-in's last "error" text; `version` grows with every message. */
export const nativeError = $state({ message: '', version: 0 });
