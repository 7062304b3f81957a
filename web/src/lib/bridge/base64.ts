// Sample encoding of the plug-in messages: standard base64 (with "=" padding) of
// little-endian 32-bit floats.

const sliceBytes = 32768;

/** Standard base64 of any byte view (only the view's own bytes, not its whole buffer). */
export function bytesToBase64(bytes: Uint8Array): string {
  let text = '';
  for (let at = 0; at < bytes.length; at += sliceBytes) {
    const part = bytes.subarray(at, Math.min(at + sliceBytes, bytes.length));
    text += String.fromCharCode.apply(null, part as unknown as number[]);
  }
  return btoa(text);
}

export function base64ToBytes(text: string): Uint8Array {
  const raw = atob(text);
  const bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

/** Base64 of the array's own bytes (its offset and length within the buffer). */
export function floatsToBase64(samples: Float32Array): string {
  return bytesToBase64(new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength));
}

/** Inverse of `floatsToBase64`. A decoded length that is not a multiple of 4 throws a RangeError. */
export function base64ToFloats(text: string): Float32Array {
  return new Float32Array(base64ToBytes(text).buffer);
}
