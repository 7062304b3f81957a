// The layout checks run in the page on whatever is on screen: every control in
// view can be hit at its centre, nothing is cut off by the window, and no text
// runs out of its box. `layoutFaults` reads the DOM only and answers a list of
// texts, one per fault; it is self-contained so that `page.evaluate` can ship it.

/**
 * In the page: the layout faults of what is on screen now.
 *
 * - Scope: the topmost modal dialog when one is open (what is behind it is
 *   covered on purpose), else the whole page.
 * - Hit test: each visible control in view must be what `elementFromPoint`
 *   finds at the centre of its part in view (inside the window and inside the
 *   border box of every ancestor that clips it), or contain it. A control under an open
 *   popover, menu or toast that it is not part of is covered on purpose.
 * - Window: the part of a control or a text that its clipping ancestors show
 *   lies inside the window.
 * - Popovers and menus, and the elements matching a selector of `whole`, show
 *   whole: inside the window and every ancestor that clips (or scrolls) them.
 * - Only the elements matching `sideways` scroll sideways.
 * - A select shows its chosen option whole, clear of its arrow (as wide as the
 *   browser makes a select that holds just that option); a disabled button is
 *   not filled with the accent like the main action.
 * - The elements matching a selector of `least` ([selector, width, height]) have
 *   at least that room.
 * - Text: each text lies inside the content box of its block (and of the
 *   control it is on), inside every
 *   ancestor that clips it up to the nearest one that scrolls, and nothing
 *   visible is drawn over it.
 * - Controls and texts do not overlap one another (parts of one control may),
 *   nor does anything matching the first selector of a pair in `apart` overlap
 *   what matches the second (an element holding text by the text's ink).
 */
export function layoutFaults({ slack = 1, sideways = '[data-testid="frame-strip"]', whole = [], apart = [], least = [] } = {}) {
  const controlSelector = [
    'button',
    'input:not([type="hidden"])',
    'select',
    'textarea',
    'a[href]',
    '[role="button"]',
    '[role="tab"]',
    '[role="radio"]',
    '[role="checkbox"]',
    '[role="switch"]',
    '[role="slider"]',
    '[role="menuitem"]',
    '[role="option"]',
  ].join(',');
  const floatingSelector = '[role="dialog"]:not([aria-modal="true"]), [role="menu"], [role="status"], [role="tooltip"], [role="listbox"]';
  const skipText = new Set([
    'SCRIPT',
    'STYLE',
    'TITLE',
    'OPTION',
    'OPTGROUP',
    'SELECT',
    'TEXTAREA',
    'NOSCRIPT',
    'TEMPLATE',
    'desc',
    'title',
  ]);

  const view = { left: 0, top: 0, right: document.documentElement.clientWidth, bottom: document.documentElement.clientHeight };
  const modals = [...document.querySelectorAll('[aria-modal="true"]')].filter((m) => m.checkVisibility());
  const scope = modals.at(-1) ?? document.body;
  const faults = [];

  const short = (text) => {
    const t = (text ?? '').replace(/\s+/g, ' ').trim();
    return t.length > 40 ? `${t.slice(0, 39)}…` : t;
  };
  function describe(el) {
    if (el === null) return 'nothing';
    const tag = el.tagName.toLowerCase();
    const role = el.getAttribute('role');
    const name = el.getAttribute('aria-label') ?? el.getAttribute('title') ?? el.getAttribute('data-testid') ?? short(el.textContent);
    const cls = typeof el.className === 'string' && el.className.trim() !== '' ? `.${el.className.trim().split(/\s+/)[0]}` : '';
    return `${tag}${role ? `[${role}]` : ''}${cls}${name ? ` “${short(name)}”` : ''}`;
  }
  const round = (r) => `${Math.round(r.left)},${Math.round(r.top)} ${Math.round(r.right - r.left)}×${Math.round(r.bottom - r.top)}`;

  const styleOf = (el) => getComputedStyle(el);
  const clips = (s) => s.overflowX !== 'visible' || s.overflowY !== 'visible';
  const scrolls = (s) => ['auto', 'scroll'].includes(s.overflowX) || ['auto', 'scroll'].includes(s.overflowY);
  const positioned = (s) => s.position !== 'static' || s.transform !== 'none' || s.filter !== 'none' || s.contain.includes('paint');

  /** The ancestors whose overflow can clip `el`, nearest first, following containing blocks. */
  function clippers(el) {
    const out = [];
    let position = styleOf(el).position;
    let node = el.parentElement;
    while (node !== null && node !== document.documentElement) {
      const s = styleOf(node);
      if (position === 'fixed') {
        if (s.transform === 'none' && s.filter === 'none') {
          node = node.parentElement;
          continue;
        }
      } else if (position === 'absolute' && !positioned(s)) {
        node = node.parentElement;
        continue;
      }
      if (node !== document.body && clips(s)) out.push({ node, style: s });
      position = s.position;
      node = node.parentElement;
    }
    return out;
  }

  const box = (el) => el.getBoundingClientRect();
  const paddingBox = (el) => {
    const r = box(el);
    const left = r.left + el.clientLeft;
    const top = r.top + el.clientTop;
    return { left, top, right: left + el.clientWidth, bottom: top + el.clientHeight };
  };
  /** The content box: the padding box less the padding, where a text belongs. */
  const contentBox = (el) => {
    const r = paddingBox(el);
    const s = styleOf(el);
    return {
      left: r.left + parseFloat(s.paddingLeft),
      top: r.top + parseFloat(s.paddingTop),
      right: r.right - parseFloat(s.paddingRight),
      bottom: r.bottom - parseFloat(s.paddingBottom),
    };
  };
  const inside = (x, y, r) => x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
  const intersect = (a, b) => ({
    left: Math.max(a.left, b.left),
    top: Math.max(a.top, b.top),
    right: Math.min(a.right, b.right),
    bottom: Math.min(a.bottom, b.bottom),
  });
  const empty = (r) => r.right - r.left <= 0.5 || r.bottom - r.top <= 0.5;
  const beyond = (r, outer) =>
    r.left < outer.left - slack || r.top < outer.top - slack || r.right > outer.right + slack || r.bottom > outer.bottom + slack;

  /** The part of `r` that the clipping ancestors of `el` let show. */
  function shown(r, list) {
    let out = r;
    for (const { node } of list) out = intersect(out, box(node));
    return out;
  }

  /** The outermost control around `el` (a navigator ball around its axis dots), or `el`. */
  function widgetOf(el) {
    let out = el;
    for (let node = el.parentElement?.closest(controlSelector); node; node = node.parentElement?.closest(controlSelector)) out = node;
    return out;
  }

  const visible = (el) => el.checkVisibility({ opacityProperty: true, visibilityProperty: true }) && el.getClientRects().length > 0;
  const floatingOf = (el) => el.closest(floatingSelector);

  /** What is seen of each control and text, for the overlap check. */
  const seenParts = [];

  // ---- controls: in the window and hittable at their centre ----
  for (const el of scope.querySelectorAll(controlSelector)) {
    if (!visible(el)) continue;
    if (styleOf(el).pointerEvents === 'none') continue;
    const r = box(el);
    if (r.width < 1 || r.height < 1) continue;
    const list = clippers(el);
    const part = shown(r, list);
    if (empty(part)) continue;
    if (beyond(part, view)) faults.push(`${describe(el)} is cut off by the window (${round(r)})`);
    // The centre of the part in view: a control partly scrolled away is hit there.
    const seen = intersect(part, view);
    if (empty(seen)) continue;
    seenParts.push({ el, r: seen });
    const x = (seen.left + seen.right) / 2;
    const y = (seen.top + seen.bottom) / 2;
    const hit = document.elementFromPoint(x, y);
    if (hit !== null && (el === hit || el.contains(hit))) continue;
    const layer = hit === null ? null : floatingOf(hit);
    if (layer !== null && !layer.contains(el)) continue;
    // Parts of one widget (the dots of a navigator ball) may overlap each other.
    if (widgetOf(el) !== el && widgetOf(el).contains(hit)) continue;
    faults.push(`${describe(el)} is covered at its centre by ${describe(hit)} (${round(r)})`);
  }

  // ---- a disabled button does not look like the main action (filled with the accent) ----
  const accentRgb = styleOf(document.documentElement).getPropertyValue('--accent-rgb').trim();
  const accentFill = accentRgb === '' ? null : `rgb(${accentRgb.split(/\s*,\s*/).join(', ')})`;
  // (A chosen segment of a switch stays lit while the switch is locked: that shows the choice.)
  for (const el of scope.querySelectorAll('button:disabled:not([role="radio"], [role="tab"], [aria-pressed], [aria-checked])')) {
    if (visible(el) && styleOf(el).backgroundColor === accentFill)
      faults.push(`${describe(el)} is disabled but filled like the main action`);
  }

  // ---- what must keep room to work in ----
  for (const [selector, width, height] of least) {
    for (const el of scope.querySelectorAll(selector)) {
      const r = box(el);
      if (visible(el) && (r.width < width - slack || r.height < height - slack)) {
        faults.push(`${describe(el)} has only ${Math.round(r.width)} × ${Math.round(r.height)} px (at least ${width} × ${height})`);
      }
    }
  }

  // ---- a select shows its chosen option whole, clear of its arrow ----
  // As wide as the browser makes a select of the same font, padding and border
  // that holds just that option: its text, the room before the arrow and the arrow.
  const sizing = ['fontFamily', 'fontSize', 'fontWeight', 'fontStyle', 'letterSpacing', 'textTransform', 'boxSizing', 'appearance'];
  const sides = ['paddingLeft', 'paddingRight', 'borderLeftWidth', 'borderRightWidth', 'borderLeftStyle', 'borderRightStyle'];
  for (const el of scope.querySelectorAll('select')) {
    if (!visible(el) || el.multiple || el.selectedOptions.length === 0) continue;
    const s = styleOf(el);
    const text = el.selectedOptions[0].text;
    const probe = document.createElement('select');
    for (const name of [...sizing, ...sides]) probe.style[name] = s[name];
    Object.assign(probe.style, { position: 'fixed', left: '-10000px', top: '0', width: 'auto', minWidth: '0', maxWidth: 'none' });
    probe.append(new Option(text));
    document.body.append(probe);
    const needed = probe.getBoundingClientRect().width;
    probe.remove();
    const width = box(el).width;
    if (width < needed - slack)
      faults.push(`${describe(el)} cuts its choice “${short(text)}” (${Math.round(width)} px wide, ${Math.round(needed)} needed)`);
  }

  // ---- popovers, menus and what must not need scrolling: whole, inside what clips them and the window ----
  for (const el of scope.querySelectorAll([floatingSelector, ...whole].join(','))) {
    if (!visible(el) || el.matches('[role="status"]')) continue;
    const r = box(el);
    if (beyond(r, view)) faults.push(`${describe(el)} is cut off by the window (${round(r)})`);
    const cut = clippers(el).find(({ node }) => beyond(r, paddingBox(node)));
    if (cut !== undefined) faults.push(`${describe(el)} is cut off by ${describe(cut.node)} (${round(r)})`);
  }

  // ---- sideways scrolling only where a long list is meant to scroll ----
  for (const el of scope.querySelectorAll('*')) {
    const s = styleOf(el);
    if (!['auto', 'scroll'].includes(s.overflowX) || el.scrollWidth <= el.clientWidth + slack) continue;
    if (el.matches(sideways) || !visible(el)) continue;
    faults.push(`${describe(el)} scrolls sideways (${el.scrollWidth} px of content in ${el.clientWidth})`);
  }

  // ---- texts: inside their box, their clipping ancestors and the window ----
  const walker = document.createTreeWalker(scope, NodeFilter.SHOW_TEXT);
  const range = document.createRange();
  for (let text = walker.nextNode(); text !== null; text = walker.nextNode()) {
    if (text.data.trim() === '') continue;
    const parent = text.parentElement;
    if (parent === null || skipText.has(parent.tagName) || parent.closest('select, svg title')) continue;
    if (!visible(parent)) continue;
    range.selectNodeContents(text);
    const rects = [...range.getClientRects()].filter((r) => r.width > 0.5 && r.height > 0.5);
    if (rects.length === 0) continue;
    const ink = rects.reduce((a, r) => ({
      left: Math.min(a.left, r.left),
      top: Math.min(a.top, r.top),
      right: Math.max(a.right, r.right),
      bottom: Math.max(a.bottom, r.bottom),
    }));
    let block = parent;
    while (block.parentElement !== null && ['inline', 'contents'].includes(styleOf(block).display) && !(block instanceof SVGElement)) {
      block = block.parentElement;
    }
    const what = `text “${short(text.data)}” in ${describe(block)}`;
    const list = clippers(parent);
    if (!(block instanceof SVGElement) && !scrolls(styleOf(block)) && beyond(ink, contentBox(block))) {
      faults.push(`${what} runs out of its box (${round(ink)} in ${round(contentBox(block))})`);
      continue;
    }
    // A text on a control keeps inside the control's padding, too.
    const control = parent.closest(controlSelector);
    if (control !== null && control !== block && !(control instanceof SVGElement) && beyond(ink, contentBox(control))) {
      faults.push(`${what} runs out of ${describe(control)} (${round(ink)} in ${round(contentBox(control))})`);
      continue;
    }
    // Up to the nearest scrolling ancestor: beyond it the text is scrolled away, not cut.
    const scroller = list.findIndex(({ style }) => scrolls(style));
    const cut = (scroller < 0 ? list : list.slice(0, scroller)).find(({ node }) => beyond(ink, paddingBox(node)));
    if (cut !== undefined) {
      faults.push(`${what} is cut off by ${describe(cut.node)}`);
      continue;
    }
    const part = shown(ink, list);
    if (!empty(part) && beyond(part, view)) {
      faults.push(`${what} is cut off by the window (${round(ink)})`);
      continue;
    }
    if (!empty(intersect(part, view))) seenParts.push({ el: parent, r: intersect(part, view), text: text.data });
    // Nothing drawn over it: the topmost visible element at its ends and middle is its
    // own element, one around it or one inside it. A text that takes no pointer events
    // is missing from the hit stack; then anything inside its nearest element that
    // does take them may lie under it and counts as its own.
    let own = parent;
    while (own.parentElement !== null && styleOf(own).pointerEvents === 'none') own = own.parentElement;
    const mine = (e) => e.contains(parent) || parent.contains(e) || own.contains(e) || widgetOf(own).contains(e);
    for (const r of rects) {
      const y = (r.top + r.bottom) / 2;
      const inset = Math.min(3, r.width / 4);
      const over = [r.left + inset, (r.left + r.right) / 2, r.right - inset]
        .filter((x) => inside(x, y, intersect(part, view)))
        .map((x) => document.elementsFromPoint(x, y).find((e) => e.checkVisibility({ opacityProperty: true, visibilityProperty: true })))
        .find((e) => e !== undefined && !mine(e) && !(floatingOf(e) !== null && !floatingOf(e).contains(parent)));
      if (over !== undefined) {
        faults.push(`${what} is covered by ${describe(over)}`);
        break;
      }
    }
  }

  // ---- controls and texts do not overlap one another ----
  const related = (a, b) => a.contains(b) || b.contains(a);
  for (let i = 0; i < seenParts.length; i++) {
    for (let j = i + 1; j < seenParts.length; j++) {
      const a = seenParts[i];
      const b = seenParts[j];
      const o = intersect(a.r, b.r);
      if (o.right - o.left <= 2 || o.bottom - o.top <= 2) continue;
      if (related(a.el, b.el) || related(widgetOf(a.el), widgetOf(b.el))) continue;
      if (floatingOf(a.el) !== floatingOf(b.el)) continue;
      const name = (p) => (p.text !== undefined ? `text “${short(p.text)}” in ${describe(p.el)}` : describe(p.el));
      faults.push(`${name(a)} overlaps ${name(b)} (${round(o)})`);
    }
  }

  // ---- what must stay apart: the text of an element by its ink, others by their box ----
  const inkOf = (el) => {
    if ((el.textContent ?? '').trim() === '') return box(el);
    range.selectNodeContents(el);
    return range.getBoundingClientRect();
  };
  for (const [one, other] of apart) {
    for (const a of scope.querySelectorAll(one)) {
      if (!visible(a)) continue;
      for (const b of scope.querySelectorAll(other)) {
        if (!visible(b) || a === b) continue;
        const o = intersect(inkOf(a), inkOf(b));
        if (!empty(o)) faults.push(`${describe(a)} overlaps ${describe(b)} (${round(o)})`);
      }
    }
  }
  return faults;
}
