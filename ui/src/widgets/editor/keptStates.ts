import type { EditorState, Text } from '@codemirror/state';
import { syntaxTree } from '@codemirror/language';
import type { Tree } from '@lezer/common';

/**
 * Editor states kept while their editor is not shown, by a key its owner chooses (a request
 * tab's body): coming back to a large body then finds it parsed and highlighted instead of
 * parsing megabytes again, and its undo history and selection survive.
 */
const kept = new Map<string, { state: EditorState; value: string | Text }>();

// Bounds in case an owner never forgets its keys, and on memory: beyond this many bytes held by
// the states alone (their own text and their syntax trees), the states least recently hidden go
// first.
const MAX_KEPT = 64;
export const MAX_KEPT_BYTES = 48 * 1024 * 1024;

/**
 * What each line of a text costs when the text's characters are those of the string it was made
 * from: a line is then a slice of that string (a text of one line is the string itself), and only
 * the slice and its place in the line tree are the editor's own.
 */
export const SHARED_LINE_BYTES = 32;

// Texts built from a string that something else keeps (the draft the editor shows) and not
// changed since; an edit makes a new text, which holds its characters itself.
const sharedTexts = new WeakSet<Text>();

/**
 * Marks `doc` as made from a string its owner keeps anyway: a state kept with it unchanged is
 * then charged for its lines, not for characters the owner holds in any case.
 */
export function markSharedText(doc: Text): void {
  sharedTexts.add(doc);
}

// Trees never change, and a new one shares most of its parts with the last.
const treeSizes = new WeakMap<Tree, number>();

/** Bytes a syntax tree holds: its node buffers, and a little for each node object. */
function treeBytes(tree: Tree): number {
  let size = treeSizes.get(tree);
  if (size !== undefined) return size;
  size = 64;
  for (const child of tree.children) {
    size += 'buffer' in child ? child.buffer.byteLength + 48 : treeBytes(child);
  }
  treeSizes.set(tree, size);
  return size;
}

/**
 * What a state adds to memory beside its owner's own value, in bytes (a character of text taken
 * as one): its text unless made from that value, and its syntax tree (for JSON parsed whole, about
 * a third of the text's own size).
 */
export function keptCost(state: EditorState): number {
  const doc = state.doc;
  const text = sharedTexts.has(doc) ? doc.lines * SHARED_LINE_BYTES : doc.length;
  return text + treeBytes(syntaxTree(state));
}

export function keepEditorState(key: string, state: EditorState, value: string | Text): void {
  kept.delete(key);
  kept.set(key, { state, value });
  let bytes = 0;
  for (const entry of kept.values()) bytes += keptCost(entry.state);
  for (const [oldest, entry] of kept) {
    if (kept.size <= 1 || (kept.size <= MAX_KEPT && bytes <= MAX_KEPT_BYTES)) break;
    bytes -= keptCost(entry.state);
    kept.delete(oldest);
  }
}

/** The state kept under `key`, when it still holds `value` (else it is dropped). */
export function takeEditorState(key: string, value: string | Text): EditorState | null {
  const entry = kept.get(key);
  if (!entry) return null;
  kept.delete(key);
  return entry.value === value ? entry.state : null;
}

/** Drops the kept states whose key `keep` refuses. */
export function forgetEditorStates(keep: (key: string) => boolean): void {
  for (const key of [...kept.keys()]) if (!keep(key)) kept.delete(key);
}

export function keptEditorStateCount(): number {
  return kept.size;
}
