// The overview: min/max columns, the range edges under the pointer, and what gets painted.
import { describe, expect, it } from 'vitest';
import { edgeAt, markerTick, moveEdge, overviewColumns, overviewScene, spanRange, type OverviewColours } from '$lib/sample/overview';

const colours: OverviewColours = {
  background: 'bg',
  wave: 'wave',
  gapShade: 'gap',
  outsideShade: 'outside',
  edge: 'edge',
  marker: 'marker',
  markerFaded: 'faded',
  markerLit: 'lit',
};

describe('overview', () => {
  it('one min/max bar per pixel column', () => {
    const samples = Float32Array.from([0, 1, -1, 0.5, 0.25, -0.25, 0, 0]);
    const columns = overviewColumns(samples, 4);
    expect(Array.from(columns.min)).toEqual([0, -1, -0.25, 0]);
    expect(Array.from(columns.max)).toEqual([1, 0.5, 0.25, 0]);
    expect(columns.peak).toBe(1);
    // More columns than samples: each column still shows the sample under it.
    expect(Array.from(overviewColumns(Float32Array.from([0.5, -0.5]), 4).max)).toEqual([0.5, 0.5, -0.5, -0.5]);
  });

  it('presses within 7 pixels of an edge grab it, the nearer one first', () => {
    const range = { a: 0.25, b: 0.75 };
    expect([edgeAt(100, 400, range), edgeAt(107, 400, range), edgeAt(108, 400, range), edgeAt(296, 400, range)]).toEqual([
      'a',
      'a',
      null,
      'b',
    ]);
    expect(edgeAt(100.5, 400, { a: 0.25, b: 0.255 })).toBe('a');
    expect(edgeAt(101.5, 400, { a: 0.25, b: 0.255 })).toBe('b');
  });

  it('edges stay inside the recording and 0.002 apart', () => {
    expect(moveEdge({ a: 0.2, b: 0.5 }, 'a', 0.9)).toEqual({ a: 0.498, b: 0.5 });
    expect(moveEdge({ a: 0.2, b: 0.5 }, 'b', -1)).toEqual({ a: 0.2, b: 0.202 });
    expect(moveEdge({ a: 0.2, b: 0.5 }, 'b', 2)).toEqual({ a: 0.2, b: 1 });
    expect(spanRange(0.5, 0.501)).toBeNull();
    expect(spanRange(0.5, 0.3)).toEqual({ a: 0.3, b: 0.5 });
  });

  it('shades the gaps between parts and outside the range, then markers and edges on top', () => {
    const scene = overviewScene(
      {
        width: 100,
        height: 40,
        columns: overviewColumns(new Float32Array(1000).fill(0.5), 100),
        length: 1000,
        range: { a: 0.1, b: 0.9 },
        gapsBetween: [
          { start: 100, end: 400 },
          { start: 600, end: 900 },
        ],
        markers: [0.2, 0.5, 0.8],
        litMarker: 1,
      },
      colours,
    );
    const of = (fill: string) => scene.filter((r) => r.fill === fill).map(({ x, w }) => [x, w]);
    expect(of('wave')).toHaveLength(100);
    expect(of('gap')).toEqual([[40, 20]]);
    expect(of('outside')).toEqual([
      [0, 10],
      [90, 10],
    ]);
    expect(of('faded')).toEqual([
      [19.5, 1],
      [79.5, 1],
    ]);
    expect(of('lit')).toEqual([[48.5, 3]]);
    expect(of('edge')).toEqual([
      [9, 2],
      [89, 2],
    ]);
    expect(scene.at(-1)!.fill).toBe('edge');
  });

  it('draws crowded markers as ticks at the top and bottom, so the recording shows between them', () => {
    const input = {
      width: 714,
      height: 96,
      columns: overviewColumns(new Float32Array(5000).fill(0.5), 714),
      length: 5000,
      range: { a: 0, b: 1 },
      gapsBetween: [],
      litMarker: -1,
    };
    const marks = (count: number) =>
      overviewScene({ ...input, markers: Array.from({ length: count }, (_, k) => k / Math.max(1, count - 1)) }, colours).filter(
        (r) => r.fill === 'marker',
      );
    expect(marks(64).every((r) => r.y === 0 && r.h === 96)).toBe(true);
    const crowded = marks(512);
    expect(crowded).toHaveLength(1024);
    expect(crowded.every((r) => r.h === markerTick(512, 714, 96) && r.h <= 14)).toBe(true);
    // The middle band, where the recording is, stays free of markers.
    expect(crowded.every((r) => r.y + r.h <= 20 || r.y >= 76)).toBe(true);
  });
});
