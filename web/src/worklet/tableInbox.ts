// The oscillator's table messages, taken in the order sent: whole tables
// ("table"), one frame's chain ("frame"), and tables that arrive in parts
// ("tableStart", its "tablePart"s, "tableEnd"). Each table switches in once
// every table sent before it has: a table in parts the moment its last chain
// is in (one whose parts did not all come is dropped at its end), a "frame"
// on the table it was meant for. Parts go to the table last started. Notes,
// settings and controls never come here: they act at once, on the table that
// plays. Belongs to the thread that renders.

import { readTable, withFrame, type PlayTable } from './playTable';
import { TableArrival } from './tableArrival';

const TABLE_MESSAGES: ReadonlySet<unknown> = new Set(['table', 'frame', 'tableStart', 'tablePart', 'tableEnd']);

export class TableInbox {
  /** The table whose parts come now: the one last started, until its end. */
  private receiving: TableArrival | null = null;
  /** Tables still to switch in, in the order sent: arrivals, and "table" and "frame" messages behind one. */
  private readonly queue: Array<TableArrival | Record<string, unknown>> = [];

  /**
   * `playing` answers the table being played; `play` switches to a new one
   * (with the crossfade while a voice sounds).
   */
  constructor(
    private readonly playing: () => PlayTable | null,
    private readonly play: (table: PlayTable) => void,
  ) {}

  /** Whether a message of this type is a table message, for `take`. */
  static takes(type: unknown): boolean {
    return TABLE_MESSAGES.has(type);
  }

  /** The table arriving in parts, if any. */
  get arrival(): TableArrival | null {
    return this.receiving;
  }

  /** Takes a table message; malformed ones change nothing. */
  take(message: Record<string, unknown>): void {
    switch (message.type) {
      case 'tablePart':
        this.receiving?.take(message);
        break;
      case 'tableEnd':
        this.receiving?.end();
        this.receiving = null;
        break;
      case 'tableStart':
        // A start before the end of the last one ends that one.
        this.receiving?.end();
        this.receiving = new TableArrival(message);
        this.queue.push(this.receiving);
        break;
      default:
        this.queue.push(message);
        break;
    }
    this.switchIn();
  }

  /** Switches in the tables at the head of the queue, up to one still arriving. */
  private switchIn(): void {
    const queue = this.queue;
    while (queue.length > 0) {
      const next = queue[0];
      if (next instanceof TableArrival && !next.settled) return;
      queue.shift();
      const table = next instanceof TableArrival ? next.table(this.playing()) : this.tableOf(next);
      if (table !== null) this.play(table);
    }
  }

  /** The table a "table" or "frame" message makes. */
  private tableOf(message: Record<string, unknown>): PlayTable | null {
    if (message.type === 'table') return readTable(message);
    const playing = this.playing();
    return playing === null ? null : withFrame(playing, message);
  }
}
