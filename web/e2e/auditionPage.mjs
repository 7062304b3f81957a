// Browser helpers for the audition bar, the keyboards and MIDI input: a fake
// Web MIDI (an injected `navigator.requestMIDIAccess`) and a record of what the
// page's audio engine sends its oscillator.

/**
 * Installs, before the page's scripts run, a Web MIDI access with the named
 * inputs. `window.__midi` then lets the test send messages from an input
 * (`send(id, bytes)`), plug one in or out, and count the requests.
 */
export async function installFakeMidi(page, inputs) {
  await page.addInitScript((list) => {
    const ports = list.map(({ id, name }) => ({ id, name, onmidimessage: null, type: 'input' }));
    const access = {
      inputs: {
        forEach: (callback) => ports.forEach((port) => callback(port, port.id)),
        get size() {
          return ports.length;
        },
      },
      outputs: new Map(),
      onstatechange: null,
    };
    window.__midi = {
      requests: 0,
      send(id, bytes) {
        const port = ports.find((p) => p.id === id);
        if (port && port.onmidimessage) port.onmidimessage({ data: Uint8Array.from(bytes) });
        return port !== undefined && port.onmidimessage !== null;
      },
      plug(id, name) {
        ports.push({ id, name, onmidimessage: null, type: 'input' });
        access.onstatechange?.({ port: ports.at(-1) });
      },
      unplug(id) {
        const at = ports.findIndex((p) => p.id === id);
        if (at >= 0) ports.splice(at, 1);
        access.onstatechange?.({});
      },
      listened: () => ports.filter((p) => p.onmidimessage !== null).map((p) => p.id),
    };
    Object.defineProperty(Navigator.prototype, 'requestMIDIAccess', {
      configurable: true,
      value: function requestMIDIAccess() {
        window.__midi.requests += 1;
        return Promise.resolve(access);
      },
    });
  }, inputs);
}

/**
 * Records every oscillator message the page posts to a worklet port (types
 * and small members; tables and frames by their type only) in `window.__osc`.
 */
export async function recordOscillator(page) {
  await page.addInitScript(() => {
    window.__osc = [];
    const post = MessagePort.prototype.postMessage;
    MessagePort.prototype.postMessage = function (message, ...rest) {
      if (message && typeof message === 'object' && typeof message.type === 'string') {
        const { type } = message;
        if (type === 'table' || type === 'frame' || type === 'synth') window.__osc.push({ type });
        else window.__osc.push(JSON.parse(JSON.stringify(message)));
      }
      return post.call(this, message, ...rest);
    };
  });
}

/** The recorded oscillator messages of these types. */
export function oscMessages(page, types) {
  return page.evaluate((wanted) => window.__osc.filter((m) => wanted.includes(m.type)), types);
}
