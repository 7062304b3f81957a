// The wavetable library's WebAssembly module loaded in Node, for checking what the
// page produced (spectra of frames it posted, for instance).
import { readFile } from 'node:fs/promises';
import createLumencoreModule from '../wasm/lumencore.js';

let loading = null;

/** The module's operations (`frameMagnitudes`, `framePhases`, …) as raw functions. */
export function loadLumencore() {
  loading ??= (async () => {
    const compiled = await WebAssembly.compile(await readFile(new URL('../wasm/lumencore.wasm', import.meta.url)));
    return createLumencoreModule({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
        return {};
      },
    });
  })();
  return loading;
}

/** Little-endian 32-bit float samples from standard base64. */
export function floatsFromBase64(text) {
  const bytes = Buffer.from(text, 'base64');
  return new Float32Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
}
