import { Compartment, type Extension, Prec, type Text, Transaction } from '@codemirror/state';
import { EditorView, keymap } from '@codemirror/view';
import { useEffect, useRef, type RefObject } from 'react';
import type { Scope } from '../../logic/scope';
import { programmatic } from './programmatic';
import { variableConfig } from './variables';

/**
 * Adds what a read-only value has past the text shown (a body still arriving) at the end, so
 * nothing already on screen moves and the lines shown are not built again.
 */
export function appendValue(view: EditorView, next: string | Text): void {
  const doc = view.state.doc;
  if (next.length <= doc.length) return;
  const rest = typeof next === 'string' ? next.slice(doc.length) : next.slice(doc.length);
  view.dispatch({
    changes: { from: doc.length, insert: rest },
    annotations: [programmatic.of(true), Transaction.addToHistory.of(false)],
  });
}

/**
 * Puts a value that came from outside into the editor without reporting it back. An editable
 * editor gets only the part that differs, so the caret and the undo history survive; a
 * read-only one simply gets the new text.
 */
export function replaceValue(view: EditorView, next: string | Text, readOnly: boolean): void {
  const doc = view.state.doc;
  if (readOnly) {
    view.dispatch({
      changes: { from: 0, to: doc.length, insert: next },
      annotations: [programmatic.of(true), Transaction.addToHistory.of(false)],
    });
    return;
  }
  const value = typeof next === 'string' ? next : next.toString();
  const old = doc.toString();
  if (old === value) return;
  let start = 0;
  const max = Math.min(old.length, value.length);
  while (start < max && old.charCodeAt(start) === value.charCodeAt(start)) start++;
  let endOld = old.length;
  let endNew = value.length;
  while (
    endOld > start &&
    endNew > start &&
    old.charCodeAt(endOld - 1) === value.charCodeAt(endNew - 1)
  ) {
    endOld--;
    endNew--;
  }
  view.dispatch({
    changes: { from: start, to: endOld, insert: value.slice(start, endNew) },
    annotations: programmatic.of(true),
  });
}

// Above this many characters the whole text is not rebuilt on every keystroke: joining megabytes
// costs more than a frame, so the edits of a burst are reported together once typing pauses.
const SYNC_LIMIT = 200_000;
const QUIET_MS = 300;

const pendingReporters = new Set<ChangeReporter>();

/**
 * Reports every edit still held back by a large editor. Views that act on a draft from outside
 * the editor's own events (a menu command, a shortcut handled elsewhere) call it first; the
 * editor itself reports on blur, on ⌘↵ / ⌘S and when it goes away.
 */
export function flushEditorChanges(): void {
  for (const r of [...pendingReporters]) r.flush();
}

/** Reports user edits (never programmatic ones) as the whole new text. */
export class ChangeReporter {
  private view: EditorView | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly lastValue: { current: string | Text },
    private readonly onChange: { current: ((value: string) => void) | undefined },
  ) {}

  get pending(): boolean {
    return pendingReporters.has(this);
  }

  readonly extension: Extension = [
    EditorView.updateListener.of((update) => {
      if (!update.docChanged) return;
      this.view = update.view;
      if (update.transactions.every((tr) => tr.annotation(programmatic))) return;
      if (update.state.doc.length <= SYNC_LIMIT) {
        this.report(update.state.doc.toString());
        return;
      }
      pendingReporters.add(this);
      if (this.timer) clearTimeout(this.timer);
      this.timer = setTimeout(() => this.flush(), QUIET_MS);
    }),
    EditorView.domEventHandlers({
      blur: () => {
        this.flush();
        return false;
      },
    }),
    // Runs before the page's own shortcut handlers see the key, which then find the draft current.
    Prec.highest(
      keymap.of(
        ['Mod-Enter', 'Mod-s'].map((key) => ({
          key,
          run: () => {
            this.flush();
            return false;
          },
        })),
      ),
    ),
  ];

  /** Reports a held-back edit now. */
  flush(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    if (!this.pending) return;
    pendingReporters.delete(this);
    if (this.view) this.report(this.view.state.doc.toString());
  }

  /** Forgets a held-back edit: a new value from outside replaces it. */
  drop(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    pendingReporters.delete(this);
  }

  private report(text: string): void {
    this.lastValue.current = text;
    this.onChange.current?.(text);
  }
}

/**
 * Keeps an editor's variable scope and define action current. A new define function on every
 * render does not reconfigure anything: the editor calls the latest one through a ref.
 */
export function useVariables(
  view: RefObject<EditorView | null>,
  compartment: Compartment,
  scope: Scope | null | undefined,
  define: ((name: string) => void) | null | undefined,
): () => Extension {
  const defineRef = useRef(define);
  defineRef.current = define;
  const hasDefine = !!define;
  const make = () =>
    variableConfig.of({
      scope: scope ?? null,
      define: hasDefine ? (name: string) => defineRef.current?.(name) : null,
    });
  const makeRef = useRef(make);
  makeRef.current = make;
  useEffect(() => {
    const v = view.current;
    if (!v) return;
    const current = v.state.facet(variableConfig);
    if (current.scope === (scope ?? null) && !!current.define === hasDefine) return;
    v.dispatch({ effects: compartment.reconfigure(makeRef.current()) });
  }, [scope, hasDefine, view, compartment]);
  return () => makeRef.current();
}
