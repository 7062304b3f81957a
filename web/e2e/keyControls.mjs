// The controls a keyboard user changes, as the page shows them: every select,
// slider, number field, check box, radio set and button group inside one part
// of the page, each with the keys that step it, the value it shows and the
// element that must hold the focus afterwards. Everything runs in the page, in
// one self-contained function (`inPage`) that `page.evaluate` ships whole; the
// exported calls name its operation.

/** Marks the controls inside `root` (`markControls` in `inPage`). */
export const markControls = (page, root) => page.evaluate(inPage, { op: 'mark', arg: root });
/** The keys of one step of a marked control (`prepareKey` in `inPage`). */
export const prepareKey = (page, arg) => page.evaluate(inPage, { op: 'prepareKey', arg });
/** What a marked control shows and whether it holds the focus (`readControl` in `inPage`). */
export const readControl = (page, mark) => page.evaluate(inPage, { op: 'read', arg: mark });
/** Puts a marked control back (`restoreControl` in `inPage`). */
export const restoreControl = (page, arg) => page.evaluate(inPage, { op: 'restore', arg });

function inPage({ op, arg }) {
  const GROUP_BUTTONS = 'button, [role="radio"], [role="tab"]';
  const isChosen = (b) =>
    ['aria-checked', 'aria-pressed', 'aria-selected'].some((a) => b.getAttribute(a) === 'true') || b.classList.contains('on');
  const buttonsOf = (group) => [...group.children].filter((b) => b.matches(GROUP_BUTTONS));
  const radiosOf = (r) => [...document.querySelectorAll(`input[type="radio"][name="${CSS.escape(r.name)}"]`)];
  const marked = (mark) => document.querySelector(`[data-key-control="${CSS.escape(mark)}"]`);
  const ops = { mark: markControls, prepareKey, read: readControl, restore: restoreControl };
  return ops[op](arg);

  /**
   * In the page: gives each visible, enabled control inside `root` (a selector;
   * the last one shown) that has none yet a mark, `data-key-control`, and answers
   * the marks of all of them in page order. A mark is the control's kind and
   * label with a number that keeps it apart; it stays with the element while the
   * element lives, whatever its label turns into.
   */
  function markControls(root) {
    const scope = [...document.querySelectorAll(root)].filter((el) => el.checkVisibility()).at(-1);
    if (scope === undefined) return [];
    const usable = (el) =>
      el.checkVisibility({ opacityProperty: true, visibilityProperty: true }) && !el.disabled && !el.closest('[inert]');
    const text = (el) => (el?.textContent ?? '').replace(/\s+/g, ' ').trim();
    const labelOf = (el) => {
      const by = el.getAttribute('aria-labelledby');
      if (by !== null) return text(document.getElementById(by));
      return el.getAttribute('aria-label') ?? (el.labels?.length ? text(el.labels[0]) : null) ?? el.getAttribute('title') ?? '';
    };

    const found = [];
    for (const el of scope.querySelectorAll('select, input, [role="slider"]')) {
      if (!usable(el)) continue;
      const kind = el.tagName === 'SELECT' ? 'select' : el.tagName === 'INPUT' ? el.type : 'slider';
      if (!['select', 'range', 'number', 'checkbox', 'radio', 'slider'].includes(kind)) continue;
      if (kind === 'select' && [...el.options].filter((o) => !o.disabled).length < 2) continue;
      // A radio set counts once, by its first radio.
      if (kind === 'radio' && el !== scope.querySelector(`input[type="radio"][name="${CSS.escape(el.name)}"]`)) continue;
      const name = kind === 'radio' ? text(el.closest('fieldset')?.querySelector('legend') ?? el.closest('label')) : labelOf(el);
      found.push({ el, kind, name });
    }
    // A button group: the buttons side by side in one element, exactly one of them chosen.
    for (const group of new Set([...scope.querySelectorAll(GROUP_BUTTONS)].map((b) => b.parentElement))) {
      const buttons = buttonsOf(group);
      if (buttons.filter(usable).length < 2 || buttons.filter(isChosen).length !== 1 || !usable(group)) continue;
      found.push({
        el: group,
        kind: 'group',
        name: labelOf(group) || buttons.map((b) => b.getAttribute('aria-label') ?? text(b)).join('/'),
      });
    }
    found.sort((a, b) => (a.el.compareDocumentPosition(b.el) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));
    return found.map(({ el, kind, name }) => {
      if (!el.hasAttribute('data-key-control')) {
        window.__keyControls = (window.__keyControls ?? 0) + 1;
        el.setAttribute('data-key-control', `${kind} “${name.slice(0, 48)}” (${window.__keyControls})`);
      }
      return el.getAttribute('data-key-control');
    });
  }

  /**
   * In the page: the keys of one step of the marked control (null when it cannot
   * move), focusing the element that takes them on the first step. It steps
   * forward when it can; the second step goes on the way the first went while it
   * can, else back. `keys` names a control's own forward and back keys.
   */
  function prepareKey({ mark, again, last, keys }) {
    const el = marked(mark);
    if (el === null) return null;
    const kind = kindOf(el);
    const wayOn = (canForward, canBack) => ((last === 'back' ? !canBack : true) && canForward ? 'forward' : 'back');
    const step = (way, forwardKey, backKey) => {
      const [ahead, behind] = keys ?? [forwardKey, backKey];
      return { key: way === 'forward' ? ahead : behind, way };
    };
    if (kind === 'checkbox') {
      if (!again) el.focus();
      return { key: ' ', way: 'forward' };
    }
    if (kind === 'select') {
      const enabled = [...el.options].flatMap((o, i) => (o.disabled ? [] : [i]));
      // (A disabled placeholder that is chosen counts as before the first choice.)
      const at = enabled.indexOf(el.selectedIndex);
      if (!again) el.focus();
      return step(wayOn(at < enabled.length - 1, at > 0), 'ArrowDown', 'ArrowUp');
    }
    if (kind === 'range' || kind === 'number' || kind === 'slider') {
      const bound = (name, fallback) => {
        const text = kind === 'slider' ? el.getAttribute(`aria-value${name}`) : el[name];
        return text === null || text === '' || !Number.isFinite(Number(text)) ? fallback : Number(text);
      };
      const now = kind === 'slider' ? bound('now', NaN) : Number(el.value);
      if (!again) el.focus();
      const way = wayOn(!(now >= bound('max', Infinity)), !(now <= bound('min', -Infinity)));
      return kind === 'number' ? step(way, 'ArrowUp', 'ArrowDown') : step(way, 'ArrowRight', 'ArrowLeft');
    }
    if (kind === 'radio') {
      const set = radiosOf(el).filter((r) => !r.disabled);
      const at = set.findIndex((r) => r.checked);
      if (set.length < 2) return null;
      if (!again) (set[at] ?? set[0]).focus();
      return step(wayOn(at < set.length - 1, at > 0), 'ArrowDown', 'ArrowUp');
    }
    // A button group: Enter on a button beside the chosen one; for the second step
    // Tab (or Shift+Tab) moves on from the button that kept the focus.
    const buttons = buttonsOf(el).filter((b) => !b.disabled);
    const at = buttons.findIndex(isChosen);
    const way = wayOn(at < buttons.length - 1, at > 0);
    if (again) return { key: [way === 'forward' ? 'Tab' : 'Shift+Tab', 'Enter'], way };
    buttons[way === 'forward' ? at + 1 : at - 1].focus();
    return { key: 'Enter', way };

    function kindOf(e) {
      if (e.tagName === 'SELECT') return 'select';
      if (e.tagName === 'INPUT') return e.type;
      return e.getAttribute('role') === 'slider' ? 'slider' : 'group';
    }
  }

  /**
   * In the page: what the marked control shows (a select's value, a slider's or
   * field's value, a check box's tick, the index of the checked radio or of the
   * chosen button) and whether the focus is on it (on its checked radio, or on its
   * chosen button), with a description of the focused element.
   */
  function readControl(mark) {
    const el = marked(mark);
    const active = describe(document.activeElement);
    if (el === null) return { value: null, focused: false, active };
    let value;
    let holder = el;
    if (el.tagName === 'SELECT') value = el.value;
    else if (el.tagName === 'INPUT' && el.type === 'checkbox') value = el.checked;
    else if (el.tagName === 'INPUT' && el.type === 'radio') {
      const set = radiosOf(el);
      holder = set.find((r) => r.checked);
      value = set.indexOf(holder);
    } else if (el.tagName === 'INPUT') value = el.value;
    else if (el.getAttribute('role') === 'slider') value = el.getAttribute('aria-valuenow') ?? el.getAttribute('aria-valuetext');
    else {
      const buttons = buttonsOf(el);
      holder = buttons.find(isChosen);
      value = buttons.indexOf(holder);
    }
    return { value, focused: holder !== undefined && document.activeElement === holder, active };

    function describe(a) {
      if (a === null) return 'nothing';
      const name = a.getAttribute('aria-label') ?? a.getAttribute('title') ?? (a.textContent ?? '').trim().slice(0, 30);
      return `${a.tagName.toLowerCase()}${name ? ` “${name}”` : ''}`;
    }
  }

  /**
   * In the page: puts a select, radio set or button group back to the value it had
   * (`value` as `readControl` gave it), the way a pointer would, so that the part of
   * the page it switches (a dialog's method, a view) shows again for the next control.
   */
  function restoreControl({ mark, value }) {
    const el = marked(mark);
    if (el === null) return;
    if (el.tagName === 'SELECT') {
      if (el.value === value) return;
      el.value = value;
      el.dispatchEvent(new Event('input', { bubbles: true }));
      el.dispatchEvent(new Event('change', { bubbles: true }));
    } else if (el.tagName === 'INPUT' && el.type === 'radio') {
      radiosOf(el)[value]?.click();
    } else if (el.tagName !== 'INPUT' && el.getAttribute('role') !== 'slider') {
      const buttons = buttonsOf(el);
      if (buttons.findIndex(isChosen) !== value) buttons[value]?.click();
    }
  }
}
