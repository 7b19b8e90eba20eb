import {
  Compartment,
  type EditorState,
  type Extension,
  Prec,
  type Text,
  Transaction,
} from '@codemirror/state';
import { EditorView, keymap } from '@codemirror/view';
import { useEffect, useRef, type RefObject } from 'react';
import type { Scope } from '../../logic/scope';
import { nextTask } from '../../logic/nextTask';
import { partsAfter } from '../../logic/textParts';
import { programmatic } from './programmatic';
import { variableConfig } from './variables';

/** Milliseconds of adding parts to an editor's text that one task of the page spends at most. */
const APPEND_MS = 4;

/**
 * Adds what a read-only value has past the text shown (a body still arriving) at its end, so
 * nothing already on screen moves and the lines shown are not built again. A value built in
 * parts gets the parts that came since, as many as fit in a few milliseconds in each task:
 * adding a part costs about as much as building its lines did, so all that came since in one
 * task would hold the page as long as many slices of decoding.
 */
export class TailAppender {
  private target: string | Text | null = null;
  private scheduled = false;
  private stopped = false;

  constructor(private readonly view: () => EditorView | null) {}

  /** Whether some of the value asked for is still to be added. */
  get pending(): boolean {
    return this.target !== null;
  }

  /** Starts bringing the text up to `next`, which extends what it shows or will show. */
  append(next: string | Text): void {
    this.target = next;
    this.run();
  }

  /** Leaves whatever is still to be added: the text is about to be replaced or go away. */
  cancel(stop = false): void {
    this.target = null;
    this.stopped ||= stop;
  }

  private run(): void {
    const view = this.view();
    if (!view || this.stopped || this.target === null) return;
    const started = performance.now();
    let state = view.state;
    const transactions: Transaction[] = [];
    for (;;) {
      const next = appendTransactions(state, this.target, 1);
      if (next.length === 0) {
        this.target = null;
        break;
      }
      transactions.push(...next);
      state = next[next.length - 1].state;
      if (performance.now() - started >= APPEND_MS) break;
    }
    // The view takes every transaction of the task in one update.
    if (transactions.length > 0) view.dispatch(transactions);
    if (this.target === null || this.scheduled) return;
    this.scheduled = true;
    void nextTask().then(() => {
      this.scheduled = false;
      this.run();
    });
  }
}

/**
 * The transactions that add what `next` has past a state's text at its end, none when it has
 * nothing more. A value built in parts gets the parts that came since, at most `maxParts` of
 * them, one transaction each: a part added at the end leaves the document's tree as it was but
 * for its right edge. Anything else gets the rest in one transaction.
 */
export function appendTransactions(
  state: EditorState,
  next: string | Text,
  maxParts = Infinity,
): Transaction[] {
  const doc = state.doc;
  if (next.length <= doc.length) return [];
  const annotations = [programmatic.of(true), Transaction.addToHistory.of(false)];
  const parts = typeof next === 'string' ? null : partsAfter(next, doc.length);
  if (!parts || parts.length === 0) {
    const rest = typeof next === 'string' ? next.slice(doc.length) : next.slice(doc.length);
    return [state.update({ changes: { from: doc.length, insert: rest }, annotations })];
  }
  const transactions: Transaction[] = [];
  for (const part of parts.slice(0, maxParts)) {
    const tr = state.update({ changes: { from: state.doc.length, insert: part }, annotations });
    transactions.push(tr);
    state = tr.state;
  }
  return transactions;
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
