// Pointer helpers for the frame editor in browser tests and screenshot scripts.

const margin = 14;

/** The page position of (phase, value) in the frame editor, for an unzoomed frame of peak `peak`. */
export async function editorPoint(page, phase, value, peak = 1) {
  const box = await page.getByTestId('frame-editor').boundingBox();
  const scale = (box.height - 2 * margin) / 2 / peak;
  return { x: box.x + margin + phase * (box.width - 2 * margin), y: box.y + box.height / 2 - value * scale };
}

/** Presses at the first point, moves through the others in `steps` steps each, releases. */
export async function drag(page, points, steps = 8) {
  await page.mouse.move(points[0].x, points[0].y);
  await page.mouse.down();
  for (const p of points.slice(1)) await page.mouse.move(p.x, p.y, { steps });
  await page.mouse.up();
}
