import { EditorState, Transaction, type Extension, type ChangeSpec } from '@codemirror/state';
import {
  Decoration,
  type DecorationSet,
  EditorView,
  ViewPlugin,
  type ViewUpdate,
  WidgetType,
} from '@codemirror/view';
import { programmatic } from './programmatic';

/**
 * Keeps the document on one line: any change that would add a line break gets each break
 * (LF or CR LF) replaced by one space, so multi-line pastes arrive as one line.
 */
export const joinLines: Extension = EditorState.transactionFilter.of((tr) => {
  if (!tr.docChanged || tr.newDoc.lines === 1) return tr;
  const changes: ChangeSpec[] = [];
  tr.changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
    changes.push({
      from: fromA,
      to: toA,
      insert: inserted.lines > 1 ? inserted.toJSON().join(' ') : inserted,
    });
  });
  const set = tr.startState.changes(changes);
  const userEvent = tr.annotation(Transaction.userEvent);
  return {
    changes: set,
    selection: tr.startState.selection.map(set, 1),
    scrollIntoView: tr.scrollIntoView,
    annotations: [
      ...(userEvent ? [Transaction.userEvent.of(userEvent)] : []),
      ...(tr.annotation(programmatic) ? [programmatic.of(true)] : []),
    ],
  };
});

class Bullet extends WidgetType {
  eq() {
    return true;
  }
  toDOM() {
    const span = document.createElement('span');
    span.className = 'cm-secret-bullet';
    span.textContent = '•';
    return span;
  }
  ignoreEvent() {
    return false;
  }
}

const bullet = Decoration.replace({ widget: new Bullet() });

function bullets(view: EditorView): DecorationSet {
  const ranges = [];
  const doc = view.state.doc;
  // A secret is a short value; each character becomes its own disc so the caret can move over
  // them one by one while the text stays editable.
  const text = doc.sliceString(0, Math.min(doc.length, 4096));
  let at = 0;
  for (const ch of text) {
    ranges.push(bullet.range(at, at + ch.length));
    at += ch.length;
  }
  return Decoration.set(ranges);
}

/** Draws every character as a disc; the text itself is unchanged and editable. */
export const secretMask: Extension = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = bullets(view);
    }
    update(update: ViewUpdate) {
      if (update.docChanged) this.decorations = bullets(update.view);
    }
  },
  { decorations: (p) => p.decorations },
);
