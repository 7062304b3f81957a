// The audition bar's scan-rate sliders: a slider value u in 0..1 maps
// logarithmically to 0.002..4 Hz. Sliders with a hold zone (Y, Z, and X on
// grids) read the first 2% as 0, "hold".

export const minScanRate = 0.002;
export const maxScanRate = 4;
/** Share of a slider with a hold zone that means "hold". */
export const holdZone = 0.02;

const span = Math.log(maxScanRate / minScanRate); // ln 2000

/** The rate (Hz) of slider value u; with a hold zone, u below 0.02 is 0. */
export function sliderToRate(u: number, hold: boolean): number {
  const v = Number.isFinite(u) ? Math.min(1, Math.max(0, u)) : 0;
  if (!hold) return minScanRate * Math.exp(span * v);
  if (v < holdZone) return 0;
  return minScanRate * Math.exp((span * (v - holdZone)) / (1 - holdZone));
}

/** The slider value of a rate: 0 for a rate of 0 (or anything not above it). */
export function rateToSlider(rate: number, hold: boolean): number {
  if (!(rate > 0)) return 0;
  const share = Math.min(1, Math.max(0, Math.log(rate / minScanRate) / span));
  return hold ? holdZone + (1 - holdZone) * share : share;
}

/**
 * "hold" for 0; from 0.2 Hz up the rate with two decimals and " Hz"; below
 * that the period: seconds under a minute (one decimal below 10 s), then
 * minutes and seconds ("1:40 m").
 */
export function rateText(rate: number): string {
  if (!(rate > 0)) return 'hold';
  if (rate >= 0.2) return `${rate.toFixed(2)} Hz`;
  const period = 1 / rate;
  // Thresholds on the rounded values, so that 9.97 s reads "10 s" and 59.7 s "1:00 m".
  if (Math.round(period * 10) < 100) return `${period.toFixed(1)} s`;
  const whole = Math.round(period);
  if (whole < 60) return `${whole} s`;
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')} m`;
}
