import { Facet, type Extension } from '@codemirror/state';
import {
  Decoration,
  type DecorationSet,
  EditorView,
  MatchDecorator,
  ViewPlugin,
  type ViewUpdate,
  hoverTooltip,
} from '@codemirror/view';
import type { Scope } from '../../logic/scope';
import { referenceAt, referenceState, secretBullets, sourceBadge } from '../../logic/variableHints';
import { t } from '../../i18n';

/** What an editor knows about variables: the scope to resolve in and the "Define…" action. */
export interface VariableConfig {
  scope: Scope | null;
  /** Opens the "Define variables" dialog for one name; without it the tooltip offers no button. */
  define: ((name: string) => void) | null;
}

export const variableConfig = Facet.define<VariableConfig, VariableConfig>({
  combine: (values) => values[0] ?? { scope: null, define: null },
});

const MARKS = {
  ok: Decoration.mark({ class: 'cm-var cm-var-ok' }),
  missing: Decoration.mark({ class: 'cm-var cm-var-missing' }),
  dynamic: Decoration.mark({ class: 'cm-var cm-var-dynamic' }),
};

// Only what is on screen is scanned, and an edit re-scans just the lines it touched: a body of
// megabytes with thousands of references types as fast as a small one.
const matcher = new MatchDecorator({
  regexp: /\{\{([^{}]+?)\}\}/g,
  decoration: (match, view) => {
    const scope = view.state.facet(variableConfig).scope;
    return scope ? MARKS[referenceState(scope, match[1])] : null;
  },
});

const highlighting = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = matcher.createDeco(view);
    }
    update(update: ViewUpdate) {
      if (
        update.startState.facet(variableConfig).scope !== update.state.facet(variableConfig).scope
      ) {
        this.decorations = matcher.createDeco(update.view);
      } else {
        this.decorations = matcher.updateDeco(update, this.decorations);
      }
    }
  },
  { decorations: (p) => p.decorations },
);

function el<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  className: string,
  text?: string,
): HTMLElementTagNameMap[K] {
  const node = document.createElement(tag);
  node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

/** The tooltip's content for one reference; exported for the tests of its texts. */
export function variableTooltipDom(name: string, config: VariableConfig): HTMLElement {
  const dom = el('div', 'qd-var-tip');
  const head = el('div', 'qd-var-tip-head');
  head.append(el('span', 'qd-var-tip-name', name));
  const found = config.scope?.get(name);
  if (found) {
    const badge = sourceBadge(found);
    head.append(el('span', `qd-var-tip-badge is-${found.source}`, t(badge.key, badge.params)));
  }
  dom.append(head);
  if (!found) {
    dom.append(
      el(
        'div',
        'qd-var-tip-note',
        t('Not defined in the active environment, the collection or globals.'),
      ),
    );
    if (config.define) {
      const define = config.define;
      const button = el('button', 'qd-var-tip-define', t('Define…'));
      button.type = 'button';
      button.addEventListener('mousedown', (e) => e.preventDefault());
      button.addEventListener('click', () => define(name));
      dom.append(button);
    }
  } else if (found.source === 'dynamic') {
    dom.append(
      el(
        'div',
        'qd-var-tip-note',
        t('{description}. A new value is generated on every send.', {
          description: t(found.description),
        }),
      ),
    );
  } else if (found.secret) {
    dom.append(el('div', 'qd-var-tip-value is-secret', secretBullets(found.value)));
  } else {
    const value = config.scope?.preview(name) ?? found.value;
    dom.append(
      value === ''
        ? el('div', 'qd-var-tip-value is-empty', t('(empty)'))
        : el('div', 'qd-var-tip-value', value),
    );
  }
  return dom;
}

const tooltip = hoverTooltip(
  (view, pos) => {
    const config = view.state.facet(variableConfig);
    if (!config.scope) return null;
    const line = view.state.doc.lineAt(pos);
    const ref = referenceAt(line.text, pos - line.from);
    if (!ref) return null;
    return {
      pos: line.from + ref.start,
      end: line.from + ref.end,
      above: true,
      create: () => ({ dom: variableTooltipDom(ref.name, config) }),
    };
  },
  { hoverTime: 220 },
);

/** Marks, tooltip and the scope they read; completion is added by the editors that edit. */
export function variables(): Extension {
  return [highlighting, tooltip];
}
