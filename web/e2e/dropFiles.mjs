// Dropping files on the page's main area from a browser test, with a real DataTransfer.

/** A DataTransfer in the page holding the files (name, bytes, type) and optional text. */
export function dataTransfer(page, files, text) {
  const specs = files.map(({ name, bytes, type = '' }) => ({ name, type, data: Buffer.from(bytes).toString('base64') }));
  return page.evaluateHandle(
    ([list, plain]) => {
      const transfer = new DataTransfer();
      for (const { name, type, data } of list) {
        const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
        transfer.items.add(new File([bytes], name, { type }));
      }
      if (plain !== undefined) transfer.setData('text/plain', plain);
      return transfer;
    },
    [specs, text],
  );
}

/** Drags the files over the main area and drops them there; `look` runs while they hover. */
export async function dropOn(page, files, { text, look } = {}) {
  const transfer = await dataTransfer(page, files, text);
  await page.dispatchEvent('main', 'dragenter', { dataTransfer: transfer });
  await page.dispatchEvent('main', 'dragover', { dataTransfer: transfer });
  if (look) await look();
  await page.dispatchEvent('main', 'drop', { dataTransfer: transfer });
}
