// How often a failed oscillator may be restarted: at most `max` restarts within
// `windowMs`; past that the audio stays stopped.

export class RestartLimit {
  private readonly times: number[] = [];

  constructor(
    private readonly max = 3,
    private readonly windowMs = 10_000,
    private readonly now: () => number = () => Date.now(),
  ) {}

  /** True when another restart is allowed now (and counts it). */
  take(): boolean {
    const t = this.now();
    while (this.times.length > 0 && t - this.times[0] >= this.windowMs) this.times.shift();
    if (this.times.length >= this.max) return false;
    this.times.push(t);
    return true;
  }
}
