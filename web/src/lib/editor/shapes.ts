// The basic waveforms that fill a frame (sine, triangle, saw, square, pulse, noise):
// the page builds them in one place, shared with the start-up table.
export { basicShapes, makeShape, type ShapeName } from '$lib/build/shapes';
