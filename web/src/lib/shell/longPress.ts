// Touch devices: a press held still opens the context menu, like a right
// click. The browser's own menu is suppressed everywhere except in text
// fields, where it offers copy and paste.

export const longPressMs = 450;
export const longPressSlop = 8;

function allowsBrowserMenu(target: EventTarget | null): boolean {
  const el = target as Element | null;
  return el !== null && typeof el.closest === 'function' && el.closest('input, textarea') !== null;
}

/** Suppresses the browser's own context menu outside inputs and text areas. */
export function suppressBrowserMenu(win: Window = window): void {
  win.addEventListener('contextmenu', (event) => {
    if (!allowsBrowserMenu(event.target)) event.preventDefault();
  });
}

/**
 * A touch press held for 450 ms without moving more than 8 px cancels the
 * press (a pointer cancel to its target) and sends a context-menu event, at
 * the press point, to the element under it. The click that follows is swallowed.
 */
export function installLongPress(win: Window = window): void {
  const doc = win.document;
  let press: { id: number; x: number; y: number; target: EventTarget; timer: ReturnType<typeof setTimeout> } | null = null;
  let swallowClick = false;

  const cancel = () => {
    if (press !== null) clearTimeout(press.timer);
    press = null;
  };

  const fire = () => {
    if (press === null) return;
    const { id, x, y, target } = press;
    press = null;
    target.dispatchEvent(new PointerEvent('pointercancel', { pointerId: id, pointerType: 'touch', bubbles: true }));
    const under = doc.elementFromPoint(x, y) ?? (target as Element);
    swallowClick = true;
    under.dispatchEvent(
      new MouseEvent('contextmenu', { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y, button: 2, buttons: 0 }),
    );
  };

  win.addEventListener(
    'pointerdown',
    (event) => {
      swallowClick = false;
      if (event.pointerType !== 'touch' || !event.isPrimary) return;
      cancel();
      const target = event.target ?? doc.body;
      press = { id: event.pointerId, x: event.clientX, y: event.clientY, target, timer: setTimeout(fire, longPressMs) };
    },
    true,
  );
  win.addEventListener(
    'pointermove',
    (event) => {
      if (press === null || event.pointerId !== press.id) return;
      if (Math.hypot(event.clientX - press.x, event.clientY - press.y) > longPressSlop) cancel();
    },
    true,
  );
  for (const type of ['pointerup', 'pointercancel'] as const) {
    win.addEventListener(
      type,
      (event) => {
        if (press !== null && event.pointerId === press.id && event.isTrusted) cancel();
      },
      true,
    );
  }
  win.addEventListener(
    'click',
    (event) => {
      if (!swallowClick) return;
      swallowClick = false;
      event.preventDefault();
      event.stopPropagation();
    },
    true,
  );
  // The browser's own touch menu would open a second menu at the same point.
  win.addEventListener(
    'contextmenu',
    (event) => {
      const pointerType = (event as PointerEvent).pointerType;
      if (event.isTrusted && pointerType === 'touch' && !allowsBrowserMenu(event.target)) {
        event.preventDefault();
        event.stopImmediatePropagation();
      }
    },
    true,
  );
}

export function isTouchDevice(): boolean {
  return typeof navigator !== 'undefined' && navigator.maxTouchPoints > 0;
}
