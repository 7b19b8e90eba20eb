import { type EditorState, Facet, type Extension } from '@codemirror/state';
import { type EditorView, ViewPlugin, type ViewUpdate } from '@codemirror/view';
import {
  autocompletion,
  type Completion,
  type CompletionContext,
  type CompletionResult,
  completionStatus,
  pickedCompletion,
  startCompletion,
} from '@codemirror/autocomplete';
import { t } from '../../i18n';
import {
  completionInsert,
  sourceDetail,
  variableOptions,
  wordBefore,
} from '../../logic/variableHints';
import { variableConfig } from './variables';

/** Plain words a single-line field completes (header names in the Headers table's keys). */
export const wordCompletions = Facet.define<readonly string[], readonly string[]>({
  combine: (values) => values.flat(),
});

function applyVariable(view: EditorView, completion: Completion, from: number, to: number) {
  const after = view.state.sliceDoc(to, to + 2);
  const { insert, cursor } = completionInsert(completion.label, after);
  view.dispatch({
    changes: { from, to, insert },
    selection: { anchor: from + cursor },
    scrollIntoView: true,
    userEvent: 'input.complete',
    annotations: pickedCompletion.of(completion),
  });
}

function variableSource(ctx: CompletionContext): CompletionResult | null {
  const scope = ctx.state.facet(variableConfig).scope;
  if (!scope) return null;
  const typed = ctx.matchBefore(/\{\{[^{}]*/);
  if (!typed) return null;
  const options: Completion[] = variableOptions(scope).map((o) => {
    const detail = sourceDetail(o);
    return {
      label: o.name,
      detail: t(detail.key, detail.params),
      info:
        o.source === 'dynamic'
          ? t(o.description)
          : o.secret
            ? t('Secret value')
            : o.value || t('(empty)'),
      boost: o.rank,
      apply: applyVariable,
    };
  });
  return { from: typed.from + 2, options, validFor: /^[^{}]*$/ };
}

function wordSource(ctx: CompletionContext): CompletionResult | null {
  const words = ctx.state.facet(wordCompletions);
  if (words.length === 0) return null;
  const line = ctx.state.doc.lineAt(ctx.pos);
  const found = wordBefore(line.text.slice(0, ctx.pos - line.from));
  if (!found || (!found.word && !ctx.explicit)) return null;
  return {
    from: line.from + found.from,
    options: words.map((label) => ({ label })),
    validFor: /^[^\s:{}]*$/,
  };
}

// How far back a reference or word is looked for; the sources' own look-behind is no longer.
const LOOK_BEHIND = 250;

/** Whether one of the sources has something to offer at the caret. */
export function worthAsking(state: EditorState): boolean {
  const pos = state.selection.main.head;
  const line = state.doc.lineAt(pos);
  const before = state.sliceDoc(Math.max(line.from, pos - LOOK_BEHIND), pos);
  if (state.facet(variableConfig).scope && /\{\{[^{}]*$/.test(before)) return true;
  return state.facet(wordCompletions).length > 0 && !!wordBefore(before)?.word;
}

/**
 * Opens completion on typing only where a source can answer. Left to itself, completion would
 * run both sources after every typed character and then dispatch a transaction of its own to say
 * they found nothing: in a large body that is one more update and repaint per keystroke.
 */
const openWhereUseful = ViewPlugin.fromClass(
  class {
    private destroyed = false;
    constructor(private readonly view: EditorView) {}
    update(update: ViewUpdate) {
      if (!update.docChanged || completionStatus(update.state) !== null) return;
      if (!update.transactions.some((tr) => tr.isUserEvent('input.type'))) return;
      if (!worthAsking(update.state)) return;
      // Not from inside the update: the view takes no new transaction until it has finished.
      queueMicrotask(() => {
        if (this.destroyed || completionStatus(this.view.state) !== null) return;
        if (worthAsking(this.view.state)) startCompletion(this.view);
      });
    }
    destroy() {
      this.destroyed = true;
    }
  },
);

/** Completion of "{{" references and of the field's plain words; icons off, at most 60 shown. */
export function completion(): Extension {
  return [
    autocompletion({
      override: [variableSource, wordSource],
      activateOnTyping: false,
      icons: false,
      maxRenderedOptions: 60,
    }),
    openWhereUseful,
  ];
}
