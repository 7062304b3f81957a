/**
 * Canvas utilities shared by every canvas of the page.
 *
 * Sizing and pointers
 * - `fitCanvas(canvas, box?)`: sizes the backing store to the box × device pixel ratio
 *   (only when it changed), sets the transform to that ratio, full opacity, clears;
 *   returns `{ ctx, width, height }` in CSS pixels, or null without a 2-D context.
 *   Pass `box` ({ width, height }) for canvases of a known size to skip a layout.
 * - `localPoint(event, element)`: a pointer's position in the element's CSS pixels.
 *
 * Waves
 * - `wavePeak(frame)`: largest absolute sample, at least 1.
 * - `drawWave(ctx, frame, x, y, width, scale, move = true)`: adds the cycle as a path
 *   across x … x + width (about two points per pixel), sample s at y − s × scale.
 * - `drawWaveWindow(ctx, frame, x0, x1, x, y, width, scale)`: the same for the part
 *   x0 … x1 of the cycle (fractions, wrapping), ending exactly at x1.
 *   Both take anything with moveTo/lineTo (a context or a Path2D).
 *
 * Theme colours (reading one makes the calling effect follow theme changes)
 * - `cssVar(name)`: a root variable's value ("--accent" or "accent").
 * - `cssRgba(name, alpha)`: "rgba(" + the variable's "r, g, b" triple + ", " + alpha + ")".
 * - `cssRgb(name)`, `parseColour(text)`, `mixRgb(a, b, t)`, `rgbaText(rgb, alpha)`.
 *
 * Redraws
 * - `observeResize(element, redraw)`: redraw on every size change; returns the disposer.
 * - `holdRedraws()` / `releaseRedraws()`: collect redraws (each once) while a panel
 *   slides, then run them.
 * - `paintOnFrame(paint)`: `{ request, now, cancel }`, one paint per animation frame.
 * - `paintOnResize(element, painter)`: requests a paint on every size change; returns
 *   the disposer (which also cancels a pending paint), for an `$effect` to return.
 *
 * Maths: `mod` (true modulo), `clamp`, `smoothstep`.
 */
export { fitCanvas, forgetZoom, localPoint, pixelRatio, type FittedCanvas } from './fit';
export { wavePeak, drawWave, drawWaveWindow, type PathSink } from './wave';
export { cssVar, cssRgba, cssRgb, parseColour, mixRgb, rgbaText, type Rgb } from './colours';
export { observeResize, holdRedraws, releaseRedraws, requestRedraw, paintOnFrame, paintOnResize, type FramePainter } from './redraws';
export { mod, clamp, smoothstep } from './maths';
