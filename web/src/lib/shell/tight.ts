// The "tight" action on panel heads: after each resize or content change (once
// per animation frame) the class is removed, then set again when the content
// is more than 1 px wider than the box.

export function tight(node: HTMLElement): { destroy(): void } {
  let frame = 0;
  const measure = () => {
    frame = 0;
    node.classList.remove('tight');
    if (node.scrollWidth > node.clientWidth + 1) node.classList.add('tight');
  };
  const schedule = () => {
    if (frame === 0) frame = requestAnimationFrame(measure);
  };
  const resize = new ResizeObserver(schedule);
  resize.observe(node);
  const mutation = new MutationObserver(schedule);
  mutation.observe(node, { childList: true, subtree: true, characterData: true });
  schedule();
  return {
    destroy() {
      resize.disconnect();
      mutation.disconnect();
      if (frame !== 0) cancelAnimationFrame(frame);
    },
  };
}
