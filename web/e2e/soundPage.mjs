// Reaching the Sound panel in the page, and reading its stored settings.

/** Shows the Sound tab and answers its panel. */
export async function openSoundPanel(page) {
  await page.getByRole('tab', { name: 'Sound' }).click();
  const panel = page.getByTestId('sound-panel');
  await panel.waitFor();
  return panel;
}

/** The settings stored under "lumentide.synth", parsed, or null when none are stored. */
export async function storedSynth(page) {
  const text = await page.evaluate(() => localStorage.getItem('lumentide.synth'));
  return text === null ? null : JSON.parse(text);
}
