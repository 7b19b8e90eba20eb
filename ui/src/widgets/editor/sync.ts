import { Compartment, type Extension, Transaction } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { useEffect, useRef, type RefObject } from 'react';
import type { Scope } from '../../logic/scope';
import { programmatic } from './programmatic';
import { variableConfig } from './variables';

/**
 * Puts a value that came from outside into the editor without reporting it back. An editable
 * editor gets only the part that differs, so the caret and the undo history survive; a
 * read-only one simply gets the new text.
 */
export function replaceValue(view: EditorView, value: string, readOnly: boolean): void {
  const doc = view.state.doc;
  if (readOnly) {
    view.dispatch({
      changes: { from: 0, to: doc.length, insert: value },
      annotations: [programmatic.of(true), Transaction.addToHistory.of(false)],
    });
    return;
  }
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

/** Reports user edits (never programmatic ones) as the whole new text. */
export function changeReporter(
  lastValue: { current: string },
  onChange: { current: ((value: string) => void) | undefined },
): Extension {
  return EditorView.updateListener.of((update) => {
    if (!update.docChanged) return;
    if (update.transactions.every((tr) => tr.annotation(programmatic))) return;
    const text = update.state.doc.toString();
    lastValue.current = text;
    onChange.current?.(text);
  });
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
