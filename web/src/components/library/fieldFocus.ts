// Puts the focus in a field as soon as it appears, with its text selected.
export function fieldFocus(node: HTMLInputElement): void {
  queueMicrotask(() => {
    node.focus();
    node.select();
  });
}
